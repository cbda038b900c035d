// What engine_setup's tests share: whole files read and written (tests/test_files.h), a folder
// of the test's own, a folder's files with their bytes, a module file as the simulator would load
// it, and a file held open by another program (as the simulator holds the module it loaded: it can
// be read, not written over nor deleted).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include "tests/test_files.h"

namespace setup_files {

namespace fs = std::filesystem;

using test_files::fresh_folder;
using test_files::read_all;
using test_files::write_all;

// The files of a folder (not below it), by name, with their bytes.
using Files = std::map<std::string, std::string>;
inline Files files_in(const fs::path& folder) {
    Files files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file()) {
            files[it->path().filename().u8string()] = read_all(it->path());
        }
    }
    return files;
}

// Two folders' files compared, each difference said by name (and size, not the bytes).
inline std::string files_differ(const Files& is, const Files& expected) {
    std::string said;
    for (const auto& [name, bytes] : expected) {
        const auto found = is.find(name);
        if (found == is.end()) {
            said += "missing: " + name + "\n";
        } else if (found->second != bytes) {
            said += "other bytes in " + name + " (" + std::to_string(found->second.size()) +
                    " bytes, expected " + std::to_string(bytes.size()) + ")" +
                    (bytes.size() < 400 ? ":\n" + found->second + "\nexpected:\n" + bytes : "") +
                    "\n";
        }
    }
    for (const auto& [name, bytes] : is) {
        if (expected.count(name) == 0) {
            said += "not expected: " + name + "\n";
        }
    }
    return said;
}

// A module file as engine_setup requires one: a Windows header (i386; a DLL unless `exe`), the
// version resource's fixed record (2.0.0; `build` as its fourth number, to tell two modules
// apart) and engine_start.gau as its original file name, in UTF-16.
inline std::string fake_module(bool exe = false, int build = 0) {
    std::string bytes(0x180, '\0');
    auto put = [&](std::size_t at, std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes[at + i] = static_cast<char>(value >> (8 * i));
        }
    };
    bytes[0] = 'M';
    bytes[1] = 'Z';
    put(0x3C, 0x80, 4);
    bytes.replace(0x80, 4, std::string("PE\0\0", 4));
    put(0x84, 0x14C, 2);
    put(0x96, exe ? 0x0102 : 0x2102, 2);
    put(0x100, 0xFEEF04BD, 4);
    put(0x104, 0x10000, 4);
    put(0x108, 0x20000, 4);
    put(0x10C, static_cast<std::uint32_t>(build), 4);
    const std::string names = std::string("OriginalFilename\0engine_start.gau", 33);
    for (std::size_t i = 0; i < names.size(); ++i) {
        bytes[0x120 + 2 * i] = names[i];
    }
    return bytes;
}

// `text` with every `what` in it replaced by `with`.
inline std::string replaced(std::string text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
    return text;
}

// A file held open by another program until this ends: Windows' share mode lets others read it
// and nothing else; natively, an exclusive flock (the native file seam's "in use").
class HeldFile {
  public:
    explicit HeldFile(const fs::path& path) {
#ifdef _WIN32
        handle_ = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << path.u8string();
#else
        fd_ = ::open(path.c_str(), O_RDONLY);
        EXPECT_TRUE(fd_ >= 0 && ::flock(fd_, LOCK_EX) == 0) << path.u8string();
#endif
    }
    ~HeldFile() {
#ifdef _WIN32
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
#else
        if (fd_ >= 0) {
            ::close(fd_);
        }
#endif
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

  private:
#ifdef _WIN32
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
    int fd_ = -1;
#endif
};

} // namespace setup_files

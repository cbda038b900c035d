// What the tests of engine_setup's double click and log build their fixture trees with.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace setup_fixture {

namespace fs = std::filesystem;

inline std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_all(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A folder of the test's own, empty; read-only files in it made writable first.
inline fs::path fresh_folder(const std::string& name) {
    const fs::path dir = fs::path(::testing::TempDir()) / fs::u8path(name);
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ec);
    }
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A module as engine_setup takes one: a 32-bit Windows DLL's headers, the version resource's
// fixed record (2.0.0) and the module's name in UTF-16; `tag` tells two modules apart.
inline std::string module_bytes(const std::string& tag) {
    std::string bytes(0x58, '\0');
    bytes.replace(0, 2, "MZ");
    bytes[0x3C] = 0x40;
    bytes.replace(0x40, 6, std::string("PE\0\0\x4C\x01", 6)); // i386
    bytes[0x57] = 0x20;                                       // a DLL
    bytes += std::string("\xBD\x04\xEF\xFE\0\0\1\0\0\0\2\0\0\0\0\0", 16);
    for (const char c : std::string("engine_start.gau")) {
        bytes += std::string{c, '\0'};
    }
    return bytes + tag;
}

inline std::string replaced(std::string text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
    return text;
}

} // namespace setup_fixture

// Whole files read and written by the tests, bytes as they are, and a fresh folder for them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

namespace test_files {

// (Read in blocks: a stream's rdbuf() copy into a stringstream stops a byte short of 16 MiB
// with mingw's library.)
inline std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    char block[65536];
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        bytes.append(block, static_cast<std::size_t>(in.gcount()));
    }
    return bytes;
}

// Its folder made first where there is none.
inline void write_all(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A folder of the test's own (below the test's temporary folder), empty; read-only files in it
// made writable first.
inline std::filesystem::path fresh_folder(const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / fs::u8path(name);
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ec);
    }
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

} // namespace test_files

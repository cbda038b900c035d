// Whole files read and written by the tests, bytes as they are.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>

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

} // namespace test_files

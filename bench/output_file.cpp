#include "bench/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

std::string cannot(const std::string& path, const char* why) {
    return "cannot write " + path + ": " + why;
}

// Puts `from` in the place of `to`, replacing a file there.
bool replace_file(const std::string& from, const std::string& to) {
#ifdef _WIN32
    // The C library's rename will not replace an existing file under Windows.
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

} // namespace

std::string output_temp_path(const std::string& path) {
    return path + ".tmp";
}

bool output_writable(const std::string& path, std::string* error) {
    if (path.empty()) {
        *error = "cannot write to an empty path";
        return false;
    }
    const std::string temp = output_temp_path(path);
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr) {
        *error = cannot(path, std::strerror(errno));
        return false;
    }
    std::fclose(f);
    std::remove(temp.c_str());
    // An existing target (or a folder of that name) must open for writing, untouched: a file
    // that another program holds open, or a folder, is refused now and not after the run.
    if (FILE* old = std::fopen(path.c_str(), "rb")) {
        std::fclose(old);
        FILE* w = std::fopen(path.c_str(), "r+b");
        if (w == nullptr) {
            *error = cannot(path, std::strerror(errno));
            return false;
        }
        std::fclose(w);
    } else if (errno != ENOENT) {
        *error = cannot(path, std::strerror(errno));
        return false;
    }
    return true;
}

bool write_output_file(const std::string& path, const std::string& text, std::string* error) {
    const std::string temp = output_temp_path(path);
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr) {
        *error = cannot(path, std::strerror(errno));
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed || !replace_file(temp, path)) {
        std::remove(temp.c_str());
        *error = cannot(path, written && closed ? "cannot replace it" : "write failed");
        return false;
    }
    return true;
}

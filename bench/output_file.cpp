#include "bench/output_file.h"

#include "files/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

std::string cannot(const std::string& path, const char* why) {
    return "cannot write " + path + ": " + why;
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
    const FilePath temp = path_from_utf8(output_temp_path(path));
    FILE* f = open_file(temp, "wb");
    if (f == nullptr) {
        *error = cannot(path, std::strerror(errno));
        return false;
    }
    std::fclose(f);
    remove_file(temp);
    // An existing target (or a folder of that name) must open for writing, untouched: a file
    // that another program holds open, or a folder, is refused now and not after the run.
    const FilePath target = path_from_utf8(path);
    if (FILE* old = open_file(target, "rb")) {
        std::fclose(old);
        FILE* w = open_file(target, "r+b");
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
    const FilePath temp = path_from_utf8(output_temp_path(path));
    FILE* f = open_file(temp, "wb");
    if (f == nullptr) {
        *error = cannot(path, std::strerror(errno));
        return false;
    }
    const bool written =
        std::fwrite(text.data(), 1, text.size(), f) == text.size() && flush_file(f);
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed || !replace_file(temp, path_from_utf8(path))) {
        remove_file(temp);
        *error = cannot(path, written && closed ? "cannot replace it" : "write failed");
        return false;
    }
    return true;
}

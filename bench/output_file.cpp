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

bool output_writable(const std::string& path, std::string* error) {
    if (path.empty()) {
        *error = "cannot write to an empty path";
        return false;
    }
    const FilePath target = path_from_utf8(path);
    FilePath temp; // a new file of ours, under a name nothing stood at
    FILE* f = create_temporary(target, &temp);
    if (f == nullptr) {
        *error = cannot(path, std::strerror(errno));
        return false;
    }
    std::fclose(f);
    remove_file(temp);
    // An existing target (or a folder of that name) must open for writing, untouched: a file
    // that another program holds open, or a folder, is refused now and not after the run.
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
    const WriteOutcome outcome = write_whole(path_from_utf8(path), text);
    switch (outcome.failed) {
    case WriteStep::none:
        return true;
    case WriteStep::create:
        *error = cannot(path, std::strerror(outcome.error));
        break;
    case WriteStep::replace:
        *error = cannot(path, "cannot replace it");
        break;
    case WriteStep::write:
    case WriteStep::flush:
        *error = cannot(path, "write failed");
        break;
    }
    return false;
}

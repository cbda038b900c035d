#include "files/file_io.h"

#include <unistd.h>

#include <cerrno>

#include "files/file_trouble.h"

std::FILE* open_file(const FilePath& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

bool remove_file(const FilePath& path) {
    return std::remove(path.c_str()) == 0;
}

bool flush_file(std::FILE* file) {
    return std::fflush(file) == 0 && ::fsync(fileno(file)) == 0;
}

bool replace_file(const FilePath& from, const FilePath& to) {
    if (file_held(to)) {
        errno = ETXTBSY;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool delete_file_step(const FilePath& path) {
    if (file_held(path)) {
        errno = ETXTBSY;
        return false;
    }
    return std::remove(path.c_str()) == 0;
}

void clear_file_error() {
    errno = 0;
}

unsigned long file_error() {
    return errno != 0 ? static_cast<unsigned long>(errno) : EIO;
}

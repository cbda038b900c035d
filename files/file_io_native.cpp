#include "files/file_io.h"

#include <cerrno>
#include <unistd.h>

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
    return std::rename(from.c_str(), to.c_str()) == 0;
}

void clear_file_error() {
    errno = 0;
}

unsigned long file_error() {
    return errno != 0 ? static_cast<unsigned long>(errno) : EIO;
}

FilePath program_path() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec);
}

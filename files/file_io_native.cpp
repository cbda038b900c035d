/*
 * C library and POSIX bodies of the file calls: opening, creating a file only where none stands,
 * flushing to disk, replacing one file by another through rename, deleting, and reporting the
 * error of the last failed step. A replace or delete first asks file_held, so a file locked
 * through another open is refused with ETXTBSY before anything changes.
 */
#include "files/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/file_trouble.h"

std::FILE* open_file(const FilePath& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

std::FILE* open_new_file(const FilePath& path) {
    // O_EXCL makes the open fail when anything already stands at the path, so an existing file is
    // never truncated.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        // errno is saved because close and unlink may change it, so the caller still sees why
        // fdopen failed; the empty file just made is removed.
        const int error = errno;
        ::close(fd);
        ::unlink(path.c_str());
        errno = error;
    }
    return file;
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
    // The target's mode, where the file system keeps one; never one that no one may write.
    struct stat st;
    if (::stat(to.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        // Only the permission bits are kept: a mode of 0100444 gives 0444, and adding owner write
        // makes it 0644.
        mode_t mode = st.st_mode & 07777;
        if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            mode |= S_IWUSR;
        }
        ::chmod(from.c_str(), mode);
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
    if (file_faults.denied && file_faults.steps == file_faults.fail_at) {
        return EACCES;
    }
    // A zero errno after a failure falls back to EIO, so a failure never reads as no error.
    return errno != 0 ? static_cast<unsigned long>(errno) : EIO;
}

/*
 * Native checks behind FileTrouble, using access, stat and flock. change_trouble asks first
 * whether the folder is the denied one named in file_faults. For an existing file it then checks,
 * in order, missing write bits, a lock held through another open, and access refusing write,
 * before checking the folder's write and search rights. failure_trouble sorts a failed call's
 * errno, probing again with change_trouble so that a refused file is named read-only or in use
 * rather than denied.
 */
#include "files/file_trouble.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/file_io.h"
#include "files/folders.h"

bool folder_takes_new_file(const FilePath& folder) {
    return (file_faults.denied_folder.empty() || folder != file_faults.denied_folder) &&
           ::access(folder.c_str(), W_OK | X_OK) == 0;
}

FileTrouble change_trouble(const FilePath& path) {
    const FilePath folder = path.parent_path();
    if (!file_faults.denied_folder.empty() && folder == file_faults.denied_folder) {
        return FileTrouble::denied;
    }
    if (file_kind(path) == FileKind::file) {
        if (file_read_only(path)) {
            return FileTrouble::read_only;
        }
        if (file_held(path)) {
            return FileTrouble::in_use;
        }
        if (::access(path.c_str(), W_OK) != 0) {
            return errno == EACCES || errno == EPERM ? FileTrouble::denied : FileTrouble::other;
        }
    }
    // Written through a temporary file beside it, and replaced or deleted in its folder.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        // A folder on a read-only file system (EROFS) is reported as denied as well.
        return errno == EACCES || errno == EPERM || errno == EROFS ? FileTrouble::denied
                                                                   : FileTrouble::other;
    }
    return FileTrouble::none;
}

FileTrouble failure_trouble(const FilePath& path, unsigned long code) {
    if (code == EACCES || code == EPERM) {
        // A read-only file or one another program holds is refused so too: said as what it is.
        // Where the folder takes new files, the refusal is the file's, never the folder's.
        const FileTrouble probed = change_trouble(path);
        if (probed == FileTrouble::read_only || probed == FileTrouble::in_use) {
            return probed;
        }
        // For example, EACCES on an existing file that is writable and unlocked, in a folder that
        // takes new files, gives in_use; on a missing file there it gives other.
        if (folder_takes_new_file(path.parent_path())) {
            return file_kind(path) == FileKind::file ? FileTrouble::in_use : FileTrouble::other;
        }
        return FileTrouble::denied;
    }
    return code == ETXTBSY ? FileTrouble::in_use : FileTrouble::other;
}

std::string system_words(unsigned long code) {
    return std::strerror(static_cast<int>(code));
}

bool file_read_only(const FilePath& path) {
    struct stat st;
    // Any write bit clears read-only: mode 0444 is read-only and 0644 is not; a path that cannot
    // be stat'ed is not read-only.
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool file_held(const FilePath& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // A shared non-blocking lock fails with EWOULDBLOCK only while another open holds an exclusive
    // lock; a file that will not open for reading counts as not held.
    const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

/*
 * POSIX body of the file seam. A file another process holds with an exclusive flock counts as
 * held: writes and deletes test that first and refuse with the in-use words, passed through failed
 * as ETXTBSY. failed turns an errno into a sentence, mapping EACCES and EPERM to the denied words.
 * change_trouble looks for what would stop a change, checking the file first and then its folder.
 */
#include "setup/file_system.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Here a file another program holds, as the simulator holds the module it loaded, is one with a
// lock (flock, exclusive) taken through another open of it: it can be read, not written over
// nor deleted, as on Windows.

namespace {

bool held(const SetupPath& path) {
    // O_CLOEXEC keeps the probe descriptor out of any child process.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // A non-blocking shared lock fails with EWOULDBLOCK only while another open holds an exclusive
    // one; a file that cannot be opened is not held. Closing drops any lock taken here.
    const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

std::string failed(const char* what, const SetupPath& path, int code) {
    if (code == EACCES || code == EPERM) {
        return std::string(what) + " " + shown(path) + ": " + trouble_words(FileTrouble::denied);
    }
    if (code == ETXTBSY) {
        return std::string(what) + " " + shown(path) + ": " + trouble_words(FileTrouble::in_use);
    }
    return std::string(what) + " " + shown(path) + ": " + std::strerror(code);
}

} // namespace

FileKind file_kind(const SetupPath& path) {
    struct stat st;
    // Anything stat finds that is not a directory counts as a file.
    if (::stat(path.c_str(), &st) != 0) {
        return FileKind::none;
    }
    return S_ISDIR(st.st_mode) ? FileKind::folder : FileKind::file;
}

SetupPath absolute_path(const SetupPath& path) {
    std::error_code ec;
    // If absolute fails, the path is kept as given.
    SetupPath full = std::filesystem::absolute(path, ec).lexically_normal();
    if (ec) {
        full = path;
    }
    // Drops a trailing separator: /a/b/ becomes /a/b, while / stays, having no relative part.
    if (!full.has_filename() && full.has_relative_path()) {
        full = full.parent_path();
    }
    return full;
}

bool list_folder(const SetupPath& folder, std::vector<FolderEntry>* entries) {
    entries->clear();
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) {
        return false;
    }
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::error_code kind_ec;
        // An entry whose kind cannot be told is listed as not a folder.
        entries->push_back({it->path().filename().string(), it->is_directory(kind_ec)});
    }
    return !ec;
}

ReadResult read_file(const SetupPath& path, std::size_t limit, std::string* bytes,
                     std::string* error) {
    bytes->clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        *error = failed("cannot read", path, errno);
        return errno == ENOENT ? ReadResult::missing : ReadResult::failed;
    }
    // Read in 64 KiB chunks; the limit is checked before each append, so bytes never grows past
    // it, and on too_large it is cleared and no error is set.
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        if (bytes->size() + got > limit) {
            std::fclose(f);
            bytes->clear();
            return ReadResult::too_large;
        }
        bytes->append(buffer, got);
    }
    const bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) {
        *error = failed("cannot read", path, EIO);
        return ReadResult::failed;
    }
    return ReadResult::ok;
}

bool file_read_only(const SetupPath& path) {
    struct stat st;
    // Read-only means no write bit for owner, group or others.
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

FileTrouble change_trouble(const SetupPath& path) {
    const SetupPath folder = path.parent_path();
    // A missing file skips to the folder check; a present one is tested read-only, then held, then
    // writable.
    if (file_kind(path) == FileKind::file) {
        if (file_read_only(path)) {
            return FileTrouble::read_only;
        }
        if (held(path)) {
            return FileTrouble::in_use;
        }
        if (::access(path.c_str(), W_OK) != 0) {
            return errno == EACCES || errno == EPERM ? FileTrouble::denied : FileTrouble::other;
        }
    }
    // Written through a temporary file beside it, and replaced or deleted in its folder.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return errno == EACCES || errno == EPERM || errno == EROFS ? FileTrouble::denied
                                                                   : FileTrouble::other;
    }
    return FileTrouble::none;
}

bool write_file_whole(const SetupPath& target, std::string_view bytes, std::string* error) {
    if (held(target)) {
        *error = failed("cannot write", target, ETXTBSY);
        return false;
    }
    const WriteOutcome outcome = write_whole(target, bytes);
    if (outcome.failed == WriteStep::none) {
        return true;
    }
    *error = failed(outcome.failed == WriteStep::create ? "cannot write a new file in the folder of"
                                                        : "cannot write",
                    target, static_cast<int>(outcome.code));
    return false;
}

bool delete_file(const SetupPath& path, std::string* error) {
    if (held(path)) {
        *error = failed("cannot delete", path, ETXTBSY);
        return false;
    }
    errno = 0;
    // file_fault comes first so tests can fail the delete; errno was cleared so such a fault
    // reports EIO.
    if (!file_fault() && std::remove(path.c_str()) == 0) {
        return true;
    }
    *error = failed("cannot delete", path, errno ? errno : EIO);
    return false;
}

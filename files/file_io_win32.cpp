#include "files/file_io.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <wchar.h>
#include <windows.h>

#include <string>

std::FILE* open_file(const FilePath& path, const char* mode) {
    const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(path.c_str(), wide_mode.c_str());
}

std::FILE* open_new_file(const FilePath& path) {
    const int fd =
        _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "wb");
    if (file == nullptr) {
        const int error = errno;
        _close(fd);
        _wremove(path.c_str());
        errno = error;
    }
    return file;
}

bool remove_file(const FilePath& path) {
    return _wremove(path.c_str()) == 0;
}

bool flush_file(std::FILE* file) {
    return std::fflush(file) == 0 && _commit(_fileno(file)) == 0;
}

bool replace_file(const FilePath& from, const FilePath& to) {
    // The attributes the user set on the target, not Read-only; Archive always, as for any file
    // changed since its last backup.
    const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                       FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_TEMPORARY;
    const DWORD attributes = GetFileAttributesW(to.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        SetFileAttributesW(from.c_str(), (attributes & kept) | FILE_ATTRIBUTE_ARCHIVE);
    }
    // The C library's rename will not replace an existing file under Windows.
    return MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool delete_file_step(const FilePath& path) {
    return DeleteFileW(path.c_str()) != 0;
}

void clear_file_error() {
    errno = 0;
    _doserrno = 0;
    SetLastError(0);
}

unsigned long file_error() {
    if (file_faults.denied && file_faults.steps == file_faults.fail_at) {
        return ERROR_ACCESS_DENIED;
    }
    // The C library's calls leave Windows' code in _doserrno; the wide calls in GetLastError.
    const unsigned long code = _doserrno != 0 ? _doserrno : GetLastError();
    return code != 0 ? code : ERROR_WRITE_FAULT;
}

#include "files/file_io.h"

#include <errno.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>
#include <windows.h>

#include <string>

std::FILE* open_file(const FilePath& path, const char* mode) {
    const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(path.c_str(), wide_mode.c_str());
}

bool remove_file(const FilePath& path) {
    return _wremove(path.c_str()) == 0;
}

bool flush_file(std::FILE* file) {
    return std::fflush(file) == 0 && _commit(_fileno(file)) == 0;
}

bool replace_file(const FilePath& from, const FilePath& to) {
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
    // The C library's calls leave Windows' code in _doserrno; the wide calls in GetLastError.
    const unsigned long code = _doserrno != 0 ? _doserrno : GetLastError();
    return code != 0 ? code : ERROR_WRITE_FAULT;
}

#include "files/file_trouble.h"

#include <windows.h>

#include "files/wide_text.h"

namespace {

FileTrouble trouble_of(DWORD code) {
    switch (code) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        return FileTrouble::in_use;
    case ERROR_ACCESS_DENIED:
        return FileTrouble::denied;
    default:
        return FileTrouble::other;
    }
}

} // namespace

FileTrouble change_trouble(const FilePath& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (attributes & FILE_ATTRIBUTE_READONLY) {
            return FileTrouble::read_only;
        }
        // Opened to be written and deleted, as a replace needs, and closed untouched.
        handle = CreateFileW(path.c_str(), GENERIC_WRITE | DELETE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    } else {
        // Whether a file may be made in the folder: asked of the folder, nothing made.
        handle = CreateFileW(path.parent_path().c_str(), FILE_ADD_FILE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    }
    if (handle == INVALID_HANDLE_VALUE) {
        return trouble_of(GetLastError());
    }
    CloseHandle(handle);
    return FileTrouble::none;
}

bool file_read_only(const FilePath& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

bool file_held(const FilePath& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_READONLY) && change_trouble(path) == FileTrouble::in_use;
}

FileTrouble failure_trouble(const FilePath& path, unsigned long code) {
    const FileTrouble trouble = trouble_of(code);
    if (trouble == FileTrouble::denied) {
        // Replacing or deleting a file another program holds is refused as access denied too.
        const FileTrouble probed = change_trouble(path);
        return probed == FileTrouble::none ? trouble : probed;
    }
    return trouble;
}

std::string system_words(unsigned long code) {
    std::string words = windows_words(code);
    while (!words.empty() && (words.back() == '.' || words.back() == ' ')) {
        words.pop_back();
    }
    return words;
}

/*
 * Windows checks behind FileTrouble, made by opening the file or its folder for the access a
 * change needs and then closing it untouched. trouble_of maps error codes to kinds. change_trouble
 * probes a path, and folder_takes_new_file asks a folder for FILE_ADD_FILE. failure_trouble turns
 * ERROR_ACCESS_DENIED from a failed call into read-only, in use or denied by probing again. Access
 * denied on an existing file is called in use whenever its folder accepts new files, since the
 * refusal is then the file's.
 */
#include "files/file_trouble.h"

#include <windows.h>

#include "files/file_io.h"
#include "files/wide_text.h"

namespace {

// Sharing, lock and user-mapped-section errors mean another program holds the file; every code
// other than these and access denied is other.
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

bool folder_takes_new_file(const FilePath& folder) {
    if (!file_faults.denied_folder.empty() && folder == file_faults.denied_folder) {
        return false;
    }
    // FILE_FLAG_BACKUP_SEMANTICS lets CreateFileW open a folder, and asking for FILE_ADD_FILE
    // tests the right to create in it without creating anything.
    const HANDLE handle = CreateFileW(folder.c_str(), FILE_ADD_FILE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(handle);
    return true;
}

FileTrouble change_trouble(const FilePath& path) {
    if (!file_faults.denied_folder.empty() && path.parent_path() == file_faults.denied_folder) {
        return FileTrouble::denied;
    }
    const DWORD attributes = GetFileAttributesW(path.c_str());
    HANDLE handle = INVALID_HANDLE_VALUE;
    // A missing path or a folder takes the else branch and is judged only by whether its parent
    // takes new files.
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        // Checked before the open, which would otherwise fail as plain access denied.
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
        const FileTrouble trouble = trouble_of(GetLastError());
        // A file refused in a folder that takes new files is locked, not protected.
        return trouble == FileTrouble::denied && attributes != INVALID_FILE_ATTRIBUTES &&
                       !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
                       folder_takes_new_file(path.parent_path())
                   ? FileTrouble::in_use
                   : trouble;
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
    // Read-only files are excluded first because change_trouble reports them as read_only, never
    // in_use; a folder or a missing path is never held.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_READONLY) && change_trouble(path) == FileTrouble::in_use;
}

FileTrouble failure_trouble(const FilePath& path, unsigned long code) {
    const FileTrouble trouble = trouble_of(code);
    if (trouble != FileTrouble::denied) {
        return trouble;
    }
    // Replacing or deleting a file another program holds is refused as access denied too: where
    // the folder takes new files, the refusal is the file's, never the folder's.
    const FileTrouble probed = change_trouble(path);
    // A probe that now fails names the trouble directly; none means the file opens for write and
    // delete now.
    if (probed != FileTrouble::none) {
        return probed;
    }
    // For example, a delete refused once but probing clean, in a folder that takes files, gives
    // in_use for an existing file and other for a missing one.
    if (folder_takes_new_file(path.parent_path())) {
        const DWORD attributes = GetFileAttributesW(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)
                   ? FileTrouble::in_use
                   : FileTrouble::other;
    }
    return trouble;
}

std::string system_words(unsigned long code) {
    std::string words = windows_words(code);
    // windows_words already drops line ends; this also drops the closing full stop, so "Access is
    // denied." becomes "Access is denied".
    while (!words.empty() && (words.back() == '.' || words.back() == ' ')) {
        words.pop_back();
    }
    return words;
}

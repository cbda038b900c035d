/*
 * Win32 versions of the setup's file calls: what a path is, its absolute form, a folder's listing,
 * reading up to a limit, probing whether a file may change, writing and deleting. Errors become
 * one-line messages through failed(). failed() names the action and the path. For a refusal, it
 * first asks change_trouble() whether the file is read-only or in use.
 */
#include "setup/file_system.h"

#include "files/wide_text.h"

#include <windows.h>

namespace {

// The sharing, lock and mapped-section codes all count as in use and access denied as a refusal.
// Every other code is other.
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

// Windows' own words for an error code, on one line; ours for a file in use or a refusal.
std::string failed(const char* what, const SetupPath& path, DWORD code) {
    FileTrouble trouble = trouble_of(code);
    if (trouble == FileTrouble::denied) {
        // Replacing or deleting a file another program holds is refused as access denied too.
        const FileTrouble probed = change_trouble(path);
        // A probe that finds nothing wrong leaves the refusal as denied. One that finds the file
        // read-only or in use replaces it, so the message names the likelier cause.
        trouble = probed == FileTrouble::none ? trouble : probed;
    }
    if (trouble != FileTrouble::other) {
        return std::string(what) + " " + shown(path) + ": " + trouble_words(trouble);
    }
    std::string why = windows_words(code);
    // The reason ends the message, so its trailing full stops and spaces are dropped: "Access is
    // denied. " becomes "Access is denied".
    while (!why.empty() && (why.back() == '.' || why.back() == ' ')) {
        why.pop_back();
    }
    return std::string(what) + " " + shown(path) + ": " + why;
}

} // namespace

FileKind file_kind(const SetupPath& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return FileKind::none;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::folder : FileKind::file;
}

SetupPath absolute_path(const SetupPath& path) {
    wchar_t full[32768];
    // A result of 0 is a failure. One at least the buffer's size is the size it would need. Both
    // fall back to the path as given.
    const DWORD length =
        GetFullPathNameW(path.c_str(), sizeof full / sizeof full[0], full, nullptr);
    SetupPath out = length > 0 && length < sizeof full / sizeof full[0] ? SetupPath(full) : path;
    // A trailing separator leaves an empty last element: "C:\games\" becomes "C:\games", while a
    // bare root such as "C:\" has no relative part and is kept.
    if (!out.has_filename() && out.has_relative_path()) {
        out = out.parent_path();
    }
    return out;
}

bool list_folder(const SetupPath& folder, std::vector<FolderEntry>* entries) {
    entries->clear();
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileW((folder / L"*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) {
        return false;
    }
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") {
            entries->push_back({utf8_text(found.cFileName),
                                (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
        }
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return true;
}

ReadResult read_file(const SetupPath& path, std::size_t limit, std::string* bytes,
                     std::string* error) {
    bytes->clear();
    // Others may hold the file open for reading or writing while it is read. A sharing violation
    // here is worded as in use.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        *error = failed("cannot read", path, code);
        // Only a missing file, or a missing folder on the way, counts as missing. The error text
        // is set in either case.
        return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? ReadResult::missing
                                                                            : ReadResult::failed;
    }
    ReadResult result = ReadResult::ok;
    char buffer[65536];
    DWORD got = 0;
    for (;;) {
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
            *error = failed("cannot read", path, GetLastError());
            result = ReadResult::failed;
            break;
        }
        if (got == 0) {
            break;
        }
        // The limit is checked before appending, so a file of exactly limit bytes reads whole.
        // With a limit of 65536, a 65536-byte read brings the size to 65536, not above it, and the
        // next read of 0 bytes ends the loop.
        if (bytes->size() + got > limit) {
            result = ReadResult::too_large;
            break;
        }
        bytes->append(buffer, got);
    }
    CloseHandle(file);
    // A failed or oversized read leaves no partial content. The error is set only for a failed
    // read, not for too_large.
    if (result != ReadResult::ok) {
        bytes->clear();
    }
    return result;
}

bool file_read_only(const SetupPath& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

FileTrouble change_trouble(const SetupPath& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    HANDLE handle = INVALID_HANDLE_VALUE;
    // An existing file is probed itself. A missing path or a folder is probed by asking its parent
    // folder for leave to add a file.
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

bool write_file_whole(const SetupPath& target, std::string_view bytes, std::string* error) {
    const WriteOutcome outcome = write_whole(target, bytes);
    if (outcome.failed == WriteStep::none) {
        return true;
    }
    *error = failed(outcome.failed == WriteStep::create ? "cannot write a new file in the folder of"
                                                        : "cannot write",
                    target, outcome.code);
    return false;
}

bool delete_file(const SetupPath& path, std::string* error) {
    // The last error is set first so that, when file_fault() answers true and DeleteFileW is never
    // called, failed() still has a code to word.
    SetLastError(ERROR_WRITE_FAULT);
    if (!file_fault() && DeleteFileW(path.c_str())) {
        return true;
    }
    *error = failed("cannot delete", path, GetLastError());
    return false;
}

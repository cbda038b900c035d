#include "files/folders.h"

#include <windows.h>

#include "files/wide_text.h"

namespace {

// Whether the entry at `path` is a reparse point that names another place (a symbolic link, a
// junction): a name surrogate. Other reparse points (a file kept in the cloud, a deduplicated
// one) are the file itself.
bool names_another(const FilePath& path) {
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileW(path.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) {
        return false;
    }
    FindClose(find);
    // For a reparse point, dwReserved0 holds its tag.
    return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
           IsReparseTagNameSurrogate(found.dwReserved0);
}

} // namespace

FileKind file_kind(const FilePath& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return FileKind::none;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::folder : FileKind::file;
}

FilePath absolute_path(const FilePath& path) {
    wchar_t full[32768];
    const DWORD length =
        GetFullPathNameW(path.c_str(), sizeof full / sizeof full[0], full, nullptr);
    FilePath out = length > 0 && length < sizeof full / sizeof full[0] ? FilePath(full) : path;
    if (!out.has_filename() && out.has_relative_path()) {
        out = out.parent_path();
    }
    return out;
}

bool list_folder(const FilePath& folder, std::vector<FolderEntry>* entries) {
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

FileLinks file_links(const FilePath& path) {
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return {false, 0};
    }
    // Opened for no access at all (its attributes only), through a link to what it reaches.
    const HANDLE file =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION information = {};
    const bool known =
        file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &information);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
    return {names_another(path), known ? static_cast<unsigned>(information.nNumberOfLinks) : 0u};
}

bool folder_is_link(const FilePath& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && names_another(path);
}

bool make_folder(const FilePath& path) {
    const FilePath above = path.parent_path();
    if (file_kind(path) != FileKind::folder && !above.empty() && above != path) {
        make_folder(above);
        CreateDirectoryW(path.c_str(), nullptr); // there already, or it cannot be: said below
    }
    return file_kind(path) == FileKind::folder;
}

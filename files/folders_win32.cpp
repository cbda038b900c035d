#include "files/folders.h"

#include <windows.h>

#include "files/wide_text.h"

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

bool make_folder(const FilePath& path) {
    const FilePath above = path.parent_path();
    if (file_kind(path) != FileKind::folder && !above.empty() && above != path) {
        make_folder(above);
        CreateDirectoryW(path.c_str(), nullptr); // there already, or it cannot be: said below
    }
    return file_kind(path) == FileKind::folder;
}

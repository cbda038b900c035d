#include "files/folders.h"

#include <sys/stat.h>

#include <system_error>

FileKind file_kind(const FilePath& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        return FileKind::none;
    }
    return S_ISDIR(st.st_mode) ? FileKind::folder : FileKind::file;
}

FilePath absolute_path(const FilePath& path) {
    std::error_code ec;
    FilePath full = std::filesystem::absolute(path, ec).lexically_normal();
    if (ec) {
        full = path;
    }
    if (!full.has_filename() && full.has_relative_path()) {
        full = full.parent_path();
    }
    return full;
}

bool list_folder(const FilePath& folder, std::vector<FolderEntry>* entries) {
    entries->clear();
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) {
        return false;
    }
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::error_code kind_ec;
        entries->push_back({it->path().filename().string(), it->is_directory(kind_ec)});
    }
    return !ec;
}

bool make_folder(const FilePath& path) {
    std::error_code ignored; // there already, or it cannot be: the kind says which
    std::filesystem::create_directories(path, ignored);
    return file_kind(path) == FileKind::folder;
}

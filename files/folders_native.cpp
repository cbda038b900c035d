/*
 * Native folder calls on stat, lstat and std::filesystem. stat follows links, so file_kind sees
 * what a link names, while file_links and folder_is_link use lstat to see the name itself.
 * std::filesystem calls take an error_code, so failures come back as none, false or zero.
 */
#include "files/folders.h"

#include <sys/stat.h>

#include <system_error>

FileKind file_kind(const FilePath& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        return FileKind::none;
    }
    // Anything that is not a directory, a device or socket included, counts as a file.
    return S_ISDIR(st.st_mode) ? FileKind::folder : FileKind::file;
}

FilePath absolute_path(const FilePath& path) {
    std::error_code ec;
    FilePath full = std::filesystem::absolute(path, ec).lexically_normal();
    if (ec) {
        full = path;
    }
    // A trailing separator leaves an empty filename, so /a/b/ becomes /a/b; the root / has no
    // relative path and stays as it is.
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
        // An entry whose kind cannot be read is listed as not a folder.
        entries->push_back({it->path().filename().string(), it->is_directory(kind_ec)});
    }
    // An error while stepping to the next entry ends the loop and makes the listing fail, with the
    // entries read so far still in the vector.
    return !ec;
}

FileLinks file_links(const FilePath& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        return {false, 0};
    }
    if (S_ISLNK(st.st_mode)) {
        struct stat reached;
        // A dangling link is still reported as a link, with zero hard links.
        return {true,
                ::stat(path.c_str(), &reached) == 0 ? static_cast<unsigned>(reached.st_nlink) : 0u};
    }
    return {false, static_cast<unsigned>(st.st_nlink)};
}

bool folder_is_link(const FilePath& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) &&
           file_kind(path) == FileKind::folder;
}

bool make_folder(const FilePath& path) {
    std::error_code ignored; // there already, or it cannot be: the kind says which
    std::filesystem::create_directories(path, ignored);
    return file_kind(path) == FileKind::folder;
}

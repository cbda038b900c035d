/*
 * Converts paths to UTF-8 text for messages, and back from UTF-8.
 */
#include "files/file_path.h"

std::string shown(const FilePath& path) {
    return path.u8string();
}

FilePath path_from_utf8(std::string_view text) {
    return std::filesystem::u8path(text.begin(), text.end());
}

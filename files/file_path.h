// The one path type of both programs, and the text it is shown and given as. A path keeps the
// platform's own characters (UTF-16 on Windows); everything else holds UTF-8 only.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

using FilePath = std::filesystem::path;

// A path for messages, in UTF-8; and a path from UTF-8 text (a command line's, a folder name).
std::string shown(const FilePath& path);
FilePath path_from_utf8(std::string_view text);

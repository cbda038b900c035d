// A sentence with the paths in it kept as paths, so that each face shows them its own way: the
// console and the log in full, the dialogs from the aircraft's folder on.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "aircraft/file_words.h"

struct Words {
    struct Piece {
        std::string text;
        FilePath path;
        bool is_path = false;
    };
    std::vector<Piece> pieces;

    Words() = default;
    Words(const char* text) { *this << text; }
    Words(const std::string& text) { *this << text; }

    Words& operator<<(const char* text) { return *this << std::string(text); }
    Words& operator<<(const std::string& text);
    Words& operator<<(const FilePath& path);
    Words& operator<<(const Words& more);
    bool empty() const { return pieces.empty(); }
};

// How a face shows a path.
using PathWords = std::function<std::string(const FilePath&)>;

// The sentence with each path shown by `say_path` (shown() when not given).
std::string worded(const Words& words, const PathWords& say_path = {});

// "a, b, c"
Words path_list(const std::vector<FilePath>& paths);

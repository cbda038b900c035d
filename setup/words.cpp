/*
 * Builds Words piece by piece. worded() joins the pieces, showing each path with the face's
 * say_path or else shown().
 */
#include "setup/words.h"

Words& Words::operator<<(const std::string& text) {
    // Empty text adds no piece. So in path_list the list stays empty until the first path, which
    // gets no leading separator.
    if (!text.empty()) {
        pieces.push_back({text, {}, false});
    }
    return *this;
}

Words& Words::operator<<(const FilePath& path) {
    pieces.push_back({"", path, true});
    return *this;
}

Words& Words::operator<<(const Words& more) {
    pieces.insert(pieces.end(), more.pieces.begin(), more.pieces.end());
    return *this;
}

std::string worded(const Words& words, const PathWords& say_path) {
    std::string text;
    for (const Words::Piece& piece : words.pieces) {
        text += !piece.is_path ? piece.text : say_path ? say_path(piece.path) : shown(piece.path);
    }
    return text;
}

Words path_list(const std::vector<FilePath>& paths) {
    Words list;
    for (const FilePath& path : paths) {
        list << (list.empty() ? "" : ", ") << path;
    }
    return list;
}

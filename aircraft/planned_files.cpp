/*
 * Lays a plan's files over the disk. planned_at finds the plan's entry for a path, comparing part
 * by part in any case. find_planned and read_planned ask it first and fall back to find_child and
 * read_file only for paths the plan does not name. A planned deletion reads as missing, and a
 * planned write is found and read from its bytes in memory.
 */
#include "aircraft/planned_files.h"

#include "aircraft/names.h"

namespace {

// Walks both paths part by part. A part made only of separators matches any other such part, so a
// root written with / agrees with one written with \. Both paths must end together, so a prefix of
// a path is not a match.
bool same_path(const FilePath& a, const FilePath& b) {
    auto i = a.begin(), j = b.begin();
    for (; i != a.end() && j != b.end(); ++i, ++j) {
        // A root's separator may be written either way on Windows.
        const bool separators = i->u8string().find_first_not_of("/\\") == std::string::npos &&
                                j->u8string().find_first_not_of("/\\") == std::string::npos;
        if (!separators && !same_name(i->u8string(), j->u8string())) {
            return false;
        }
    }
    return i == a.end() && j == b.end();
}

} // namespace

const PlannedFile* planned_at(const PlannedFiles& planned, const FilePath& path) {
    // The last word of the plan on a file counts.
    for (auto it = planned.rbegin(); it != planned.rend(); ++it) {
        if (same_path(it->path, path)) {
            return &*it;
        }
    }
    return nullptr;
}

FilePath find_planned(const PlannedFiles& planned, const FilePath& folder, std::string_view name,
                      FileKind kind) {
    const FilePath found = find_child(folder, name, kind);
    // Only files are planned; a folder or other kind is looked up on the disk as it is.
    if (kind != FileKind::file) {
        return found;
    }
    // When the disk has no such file, the path it would have under the folder is asked about, so a
    // file that only the plan creates is still found.
    const FilePath named = found.empty() ? folder / path_from_utf8(std::string(name)) : found;
    if (const PlannedFile* file = planned_at(planned, named)) {
        // A planned file keeps the disk's spelling of its name when the disk has one; a planned
        // deletion hides the disk's file.
        return file->exists ? (found.empty() ? file->path : found) : FilePath();
    }
    return found;
}

ReadResult read_planned(const PlannedFiles& planned, const FilePath& path, std::size_t limit,
                        std::string* bytes, std::string* error) {
    const PlannedFile* file = planned_at(planned, path);
    if (file == nullptr) {
        return read_file(path, limit, bytes, error);
    }
    if (!file->exists) {
        *error = "no such file: " + shown(path);
        return ReadResult::missing;
    }
    // The limit is applied to the planned bytes just as read_file would apply it to the disk's.
    if (file->bytes.size() > limit) {
        return ReadResult::too_large;
    }
    *bytes = file->bytes;
    return ReadResult::ok;
}

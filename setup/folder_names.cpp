/*
 * Finds a path's spelling on disk. find_child lists one folder for an entry that same_name
 * accepts. match_case walks a path part by part from its root, using find_child for each part that
 * does not exist as given.
 */
#include "setup/folder_names.h"

#include <vector>

#include "setup/names.h"

SetupPath find_child(const SetupPath& folder, std::string_view name, FileKind kind) {
    std::vector<FolderEntry> entries;
    if (!list_folder(folder, &entries)) {
        return {};
    }
    for (const FolderEntry& entry : entries) {
        // A file is any entry that is not a folder. The answer carries the entry's own name.
        if (same_name(entry.name, name) && entry.folder == (kind == FileKind::folder)) {
            return folder / path_from_utf8(entry.name);
        }
    }
    return {};
}

SetupPath match_case(const SetupPath& path) {
    SetupPath matched = path.root_path();
    for (const SetupPath& part : path.relative_path()) {
        SetupPath next = matched / part;
        if (file_kind(next) == FileKind::none) {
            // A folder is tried before a file. When neither is found, the part is kept as given
            // and the walk goes on.
            for (FileKind kind : {FileKind::folder, FileKind::file}) {
                const SetupPath found = find_child(matched, part.u8string(), kind);
                if (!found.empty()) {
                    next = found;
                    break;
                }
            }
        }
        matched = next;
    }
    return matched;
}

/*
 * Finds names on the disk in any case and returns them spelt as the disk spells them, for a folder
 * or file the user named in another case.
 */
#include "aircraft/folder_names.h"

#include <vector>

#include "aircraft/names.h"

FilePath find_child(const FilePath& folder, std::string_view name, FileKind kind) {
    std::vector<FolderEntry> entries;
    if (!list_folder(folder, &entries)) {
        return {};
    }
    for (const FolderEntry& entry : entries) {
        if (same_name(entry.name, name) && entry.folder == (kind == FileKind::folder)) {
            return folder / path_from_utf8(entry.name);
        }
    }
    return {};
}

FilePath match_case(const FilePath& path) {
    FilePath matched = path.root_path();
    // A part that exists as written is kept; otherwise the disk's spelling is sought, folder
    // first, and a part found in neither form is kept as written.
    for (const FilePath& part : path.relative_path()) {
        FilePath next = matched / part;
        if (file_kind(next) == FileKind::none) {
            for (FileKind kind : {FileKind::folder, FileKind::file}) {
                const FilePath found = find_child(matched, part.u8string(), kind);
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

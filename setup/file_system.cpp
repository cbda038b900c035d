/*
 * Holds file helpers shared by both platform bodies: the user's words for each change trouble, a
 * child lookup that matches names in any case, and match_case, which rebuilds a path from the
 * entries actually on disk.
 */
#include "setup/file_system.h"

#include "setup/names.h"

std::string trouble_words(FileTrouble trouble) {
    switch (trouble) {
    case FileTrouble::read_only:
        return "the file is read-only (clear Read-only in its Properties, or leave it as it is)";
    case FileTrouble::in_use:
        return "in use: close the simulator, or the program that has it open, and run again";
    case FileTrouble::denied:
        return "access denied: Windows protects this folder (below Program Files, for one); run "
               "engine_setup from a command prompt opened as administrator (right-click Command "
               "Prompt, Run as administrator)";
    // none and other get the general words below.
    case FileTrouble::none:
    case FileTrouble::other:
        break;
    }
    return "it cannot be written";
}

SetupPath find_child(const SetupPath& folder, std::string_view name, FileKind kind) {
    std::vector<FolderEntry> entries;
    if (!list_folder(folder, &entries)) {
        return {};
    }
    for (const FolderEntry& entry : entries) {
        // Asking for FileKind::none finds files only, since entry.folder must then be false.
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
        // Only parts missing as written are searched for, folder before file; a part with no match
        // is kept as written and later parts build on it.
        if (file_kind(next) == FileKind::none) {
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

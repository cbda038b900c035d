/*
 * Keeps the folder of the last aircraft worked on in a one-line text file under the settings
 * folder, and reads it back for the double click's folder dialog. remembered_file builds that
 * file's path from settings_folder: remember_folder writes it and remembered_folder reads it. When
 * no settings root is named, every path is empty and both do nothing.
 */
#include "setup/faces/last_folder.h"

#include "files/program.h"
#include "aircraft/discovery.h"

namespace {

// 64 << 10 = 65536 bytes; a larger file reads as too_large and so as nothing remembered.
constexpr std::size_t remembered_max_bytes = 64u << 10;

FilePath remembered_file(bool make) {
    const FilePath folder = settings_folder(make);
    return folder.empty() ? folder : folder / "last_folder.txt";
}

} // namespace

FilePath settings_folder(bool make) {
    const FilePath root = settings_root();
    const FilePath folder = root.empty() ? root : root / "engine_setup";
    if (make && !folder.empty()) {
        make_folder(folder); // there already, or it cannot be: said later
    }
    return folder;
}

std::string remembered_folder() {
    const FilePath file = remembered_file(false);
    std::string text, error;
    if (file.empty() || read_file(file, remembered_max_bytes, &text, &error) != ReadResult::ok) {
        return "";
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    // A stored folder that no longer exists gives "", as if none were remembered.
    return !text.empty() && file_kind(path_from_utf8(text)) == FileKind::folder ? text : "";
}

void remember_folder(const FilePath& place) {
    const PanelChoice choice = choose_panels(place, "", true);
    const FilePath folder = choice.aircraft.parent_path();
    // Written only when choose_panels finds panels to work on and the aircraft's parent is a real
    // folder.
    if (choice.targets.empty() || file_kind(folder) != FileKind::folder) {
        return;
    }
    const FilePath file = remembered_file(true);
    std::string error;
    if (!file.empty()) {
        write_file_whole(file, shown(folder) + "\n", &error);
    }
}

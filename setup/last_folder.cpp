/*
 * Keeps the folder the setup last worked in, as one line in last_folder.txt in the settings
 * folder. remember_folder writes it. remembered_folder reads it back and answers empty when there
 * is no settings folder, no readable file, or the line no longer names a folder.
 */
#include "setup/last_folder.h"

#include "files/program.h"
#include "setup/discovery.h"

namespace {

constexpr std::size_t remembered_max_bytes = 64u << 10;

SetupPath remembered_file(bool make) {
    const SetupPath folder = settings_folder(make);
    return folder.empty() ? folder : folder / "last_folder.txt";
}

} // namespace

SetupPath settings_folder(bool make) {
    const SetupPath root = settings_root();
    const SetupPath folder = root.empty() ? root : root / "engine_setup";
    if (make && !folder.empty()) {
        make_folder(folder); // there already, or it cannot be: said later
    }
    return folder;
}

std::string remembered_folder() {
    const SetupPath file = remembered_file(false);
    std::string text, error;
    if (file.empty() || read_file(file, remembered_max_bytes, &text, &error) != ReadResult::ok) {
        return "";
    }
    // Both LF and CR LF endings are stripped.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return !text.empty() && file_kind(path_from_utf8(text)) == FileKind::folder ? text : "";
}

void remember_folder(const SetupPath& place) {
    const PanelChoice choice = choose_panels(place, "", true);
    // With panels found, the folder kept is the one holding choice.aircraft. Otherwise it is the
    // place itself, made absolute.
    const SetupPath folder =
        choice.targets.empty() ? absolute_path(place) : choice.aircraft.parent_path();
    if (file_kind(folder) != FileKind::folder) {
        return;
    }
    const SetupPath file = remembered_file(true);
    std::string error;
    if (!file.empty()) {
        write_file_whole(file, shown(folder) + "\n", &error);
    }
}

#include "setup/last_folder.h"

#include "setup/discovery.h"

#include <system_error>

namespace {

constexpr std::size_t remembered_max_bytes = 64u << 10;

SetupPath remembered_file() {
    const SetupPath folder = settings_folder();
    return folder.empty() ? folder : folder / "engine_setup" / "last_folder.txt";
}

} // namespace

std::string remembered_folder() {
    const SetupPath file = remembered_file();
    std::string text, error;
    if (file.empty() || read_file(file, remembered_max_bytes, &text, &error) != ReadResult::ok) {
        return "";
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return !text.empty() && file_kind(path_from_utf8(text)) == FileKind::folder ? text : "";
}

void remember_folder(const SetupPath& place) {
    const SetupPath file = remembered_file();
    if (file.empty()) {
        return;
    }
    const PanelChoice choice = choose_panels(place, "", true);
    const SetupPath folder =
        choice.targets.empty() ? absolute_path(place) : choice.aircraft.parent_path();
    if (folder.empty() || file_kind(folder) != FileKind::folder) {
        return;
    }
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    std::string error;
    write_file_whole(file, shown(folder) + "\n", &error);
}

// engine_setup's settings folder natively: in $XDG_CONFIG_HOME, else in ~/.config.
#include "setup/last_folder.h"

#include <cstdlib>
#include <system_error>

SetupPath settings_folder(bool make) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    SetupPath folder;
    if (config != nullptr && config[0] == '/') {
        folder = path_from_utf8(config) / "engine_setup";
    } else if (home != nullptr && home[0] == '/') {
        folder = path_from_utf8(home) / ".config" / "engine_setup";
    }
    if (make && !folder.empty()) {
        std::error_code ignored; // there already, or it cannot be: said later
        std::filesystem::create_directories(folder, ignored);
    }
    return folder;
}

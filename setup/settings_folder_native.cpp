// The user's settings folder natively: $XDG_CONFIG_HOME, else ~/.config.
#include "setup/last_folder.h"

#include <cstdlib>

SetupPath settings_folder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        return path_from_utf8(config);
    }
    const char* home = std::getenv("HOME");
    return home != nullptr && home[0] == '/' ? path_from_utf8(home) / ".config" : SetupPath();
}

// The user's settings folder on Windows: %APPDATA% (the roaming one, which a user's settings
// follow from machine to machine).
#include "setup/last_folder.h"

#include <cstdlib>

SetupPath settings_folder() {
    const wchar_t* folder = _wgetenv(L"APPDATA");
    return folder != nullptr && folder[0] != L'\0' ? SetupPath(folder) : SetupPath();
}

// engine_setup's settings folder on Windows: in %APPDATA% (the roaming one, which a user's
// settings follow from machine to machine).
#include "setup/last_folder.h"

#include <windows.h>

#include <cstdlib>

SetupPath settings_folder(bool make) {
    const wchar_t* user = _wgetenv(L"APPDATA");
    if (user == nullptr || user[0] == L'\0') {
        return {};
    }
    const SetupPath folder = SetupPath(user) / L"engine_setup";
    if (make) {
        CreateDirectoryW(folder.c_str(), nullptr); // there already, or it cannot be: said later
    }
    return folder;
}

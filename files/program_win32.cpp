#include "files/program.h"

#include <stdlib.h>
#include <windows.h>

#include "files/wide_text.h"

// The C library's own split of the wide command line (the one a wmain receives), kept in
// msvcrt.dll on every Windows: the same for both programs whatever their entry point.
extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** environment, int wildcards,
                              int* start_info);

FilePath program_path() {
    wchar_t name[32768];
    const DWORD length = GetModuleFileNameW(nullptr, name, sizeof name / sizeof name[0]);
    return length > 0 && length < sizeof name / sizeof name[0] ? FilePath(name) : FilePath();
}

std::vector<std::string> program_arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = nullptr;
    wchar_t** environment = nullptr;
    int start_info = 0;
    if (__wgetmainargs(&count, &wide, &environment, 0, &start_info) < 0 || wide == nullptr) {
        return std::vector<std::string>(argv, argv + argc); // what the code page kept
    }
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        arguments.push_back(utf8_text(wide[i]));
    }
    return arguments;
}

FilePath settings_root() {
    const wchar_t* user = _wgetenv(L"APPDATA");
    return user == nullptr || user[0] == L'\0' ? FilePath() : FilePath(user);
}

FilePath temp_folder() {
    wchar_t path[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, path);
    return length == 0 || length > MAX_PATH ? FilePath() : FilePath(std::wstring(path, length));
}

// engine_setup's console program on Windows: the wide command line in, what it did out (to the
// console in its own characters, or as UTF-8 into a pipe or file). Started by a double click,
// with no arguments and a console of its own, it works through dialogs instead.
#include "setup/command_line.h"
#include "setup/dialogs_win32.h"

#include <windows.h>

namespace {

std::string utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 1 ? size - 1 : 0, '\0');
    if (size > 1) {
        WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], size, nullptr, nullptr);
    }
    return out;
}

void write(DWORD which, const std::string& text) {
    const HANDLE handle = GetStdHandle(which);
    DWORD mode = 0, done = 0;
    if (GetConsoleMode(handle, &mode)) {
        const int size =
            MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
        std::wstring wide(size > 0 ? size : 0, L'\0');
        if (size > 0) {
            MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0],
                                size);
        }
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &done, nullptr);
    } else {
        WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
    }
}

// A console that no other program shares: the one Windows opened for a double click.
bool console_is_own() {
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) == 1;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 1 && console_is_own()) {
        return run_double_click(windows_dialogs(), "");
    }
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.push_back(utf8(argv[i]));
    }
    std::string out;
    const int code = run_setup(args, &out);
    write(code == setup_wrong_command ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE, out);
    return code;
}

// engine_setup's console program on Windows: the wide command line in, what it did out (to the
// console in its own characters, or as UTF-8 into a pipe or file). Started by a double click,
// with no arguments and a console of its own, it works through dialogs instead.
#include "setup/command_line.h"
#include "setup/dialogs_win32.h"
#include "files/console.h"
#include "files/wide_text.h"

#include <windows.h>

namespace {

void write(DWORD which, const std::string& text) {
    const HANDLE handle = GetStdHandle(which);
    DWORD mode = 0, done = 0;
    if (GetConsoleMode(handle, &mode)) {
        const std::wstring wide = wide_text(text);
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &done, nullptr);
    } else {
        WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
    }
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 1 && console_is_own()) {
        return run_double_click(windows_dialogs(), "");
    }
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.push_back(utf8_text(argv[i]));
    }
    std::string out;
    const int code = run_setup(args, &out);
    write(code == setup_wrong_command ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE, out);
    return code;
}

/*
 * Windows console calls: whether the console is the program's own, releasing it, and writing UTF-8
 * text.
 */
#include <windows.h>

#include "files/console.h"
#include "files/wide_text.h"

bool console_is_own() {
    DWORD processes[2];
    // A console shared with a parent shell lists at least two processes, so a count of one means
    // the program's own.
    return GetConsoleProcessList(processes, 2) == 1;
}

void leave_own_console() {
    FreeConsole();
}

void write_out(const std::string& text, bool error) {
    const HANDLE handle = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode = 0, done = 0;
    if (GetConsoleMode(handle, &mode)) {
        const std::wstring wide = wide_text(text);
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &done, nullptr);
    } else {
        WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
    }
}

/*
 * Supplies the double click's dialogs on Win32: text is converted from UTF-8 to UTF-16 for the
 * wide API, and the chosen folder is converted back. Every dialog is owned by the console window
 * so it comes up over it.
 */
#include "setup/dialogs_win32.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

namespace {

constexpr const wchar_t* title = L"engine_setup";

std::wstring wide(const std::string& text) {
    // Two passes: the first asks for the UTF-16 length, the second converts; an empty or
    // unconvertible string gives an empty result.
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(size > 0 ? size : 0, L'\0');
    if (size > 0) {
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size);
    }
    return out;
}

bool choose_folder(std::string* folder) {
    // The dialog with an edit box and a "Make New Folder" button needs OLE on this thread.
    const HRESULT ole = OleInitialize(nullptr);
    BROWSEINFOW info = {};
    info.hwndOwner = GetConsoleWindow();
    info.lpszTitle = L"Choose the aircraft folder: the one that holds aircraft.cfg and the "
                     L"panel folder.";
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_EDITBOX; // a path may be pasted
    bool chosen = false;
    if (LPITEMIDLIST list = SHBrowseForFolderW(&info)) {
        wchar_t path[MAX_PATH] = {};
        if (SHGetPathFromIDListW(list, path)) {
            // With -1 the length counts the terminating null, so the string is sized one less.
            const int size =
                WideCharToMultiByte(CP_UTF8, 0, path, -1, nullptr, 0, nullptr, nullptr);
            folder->assign(size > 0 ? size - 1 : 0, '\0');
            if (size > 1) {
                WideCharToMultiByte(CP_UTF8, 0, path, -1, &(*folder)[0], size, nullptr, nullptr);
            }
            chosen = true;
        }
        // The shell allocated the item list, and it is freed whether or not a path came from it.
        CoTaskMemFree(list);
    }
    // OleInitialize also succeeds with S_FALSE when OLE was already up on this thread, and each
    // success needs its own OleUninitialize.
    if (SUCCEEDED(ole)) {
        OleUninitialize();
    }
    return chosen;
}

bool ask(const std::string& text) {
    return MessageBoxW(GetConsoleWindow(), wide(text).c_str(), title,
                       MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND) == IDYES;
}

void tell(const std::string& text) {
    MessageBoxW(GetConsoleWindow(), wide(text).c_str(), title,
                MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
}

// The same program, started again with the administrator's rights (Windows asks first).
bool restart_as_admin() {
    wchar_t program[32768];
    // A length equal to the buffer size means the path was cut short, which counts as failure.
    // ShellExecuteW signals success with values above 32.
    const DWORD length = GetModuleFileNameW(nullptr, program, sizeof program / sizeof program[0]);
    return length > 0 && length < sizeof program / sizeof program[0] &&
           reinterpret_cast<INT_PTR>(ShellExecuteW(GetConsoleWindow(), L"runas", program, nullptr,
                                                   nullptr, SW_SHOWNORMAL)) > 32;
}

} // namespace

SetupDialogs windows_dialogs() {
    return {choose_folder, ask, tell, restart_as_admin};
}

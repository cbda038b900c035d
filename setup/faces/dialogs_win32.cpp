#include "setup/faces/dialogs_win32.h"

#include "files/program.h"
#include "files/wide_text.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>

namespace {

constexpr const wchar_t* title = L"engine_setup";

// A message box's text with Windows' line endings.
std::wstring box_text(const std::string& text) {
    std::wstring out;
    for (wchar_t c : wide_text(text)) {
        if (c == L'\n') {
            out += L'\r';
        }
        out += c;
    }
    return out;
}

// ---- The folder dialog ------------------------------------------------------------------------

struct FolderDialog {
    std::wstring start; // the folder it opens at; empty: the desktop
    std::wstring typed; // what its box held when OK was pressed, or a path it found no folder at
    WNDPROC procedure;  // the dialog's own window procedure
};
// The folder dialog open now (one at a time, on this thread).
FolderDialog* open_folder_dialog = nullptr;

// The folder dialog's window procedure, seen first: what the box holds when OK is pressed is
// kept (not every implementation of the dialog goes by a path typed there).
LRESULT CALLBACK folder_window(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_COMMAND && LOWORD(w) == IDOK) {
        wchar_t text[MAX_PATH] = {};
        GetWindowTextW(FindWindowExW(window, nullptr, L"Edit", nullptr), text, MAX_PATH);
        open_folder_dialog->typed = text;
    }
    return CallWindowProcW(open_folder_dialog->procedure, window, message, w, l);
}

int CALLBACK folder_callback(HWND window, UINT message, LPARAM param, LPARAM) {
    if (message == BFFM_INITIALIZED) {
        if (!open_folder_dialog->start.empty()) {
            SendMessageW(window, BFFM_SETSELECTIONW, TRUE,
                         reinterpret_cast<LPARAM>(open_folder_dialog->start.c_str()));
        }
        open_folder_dialog->procedure = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(folder_window)));
    } else if (message == BFFM_VALIDATEFAILEDW) {
        // A path typed that is no folder: taken all the same, and what it is said afterwards.
        open_folder_dialog->typed = reinterpret_cast<const wchar_t*>(param);
        return 0;
    }
    return 0;
}

// A path typed whole: C:\... or \\server\...; the box holds a folder's display name otherwise.
bool whole_path(const std::wstring& text) {
    return (text.size() > 2 && text[1] == L':' && (text[2] == L'\\' || text[2] == L'/')) ||
           text.rfind(L"\\\\", 0) == 0;
}

bool choose_folder(const std::string& prompt, const std::string& start, std::string* folder) {
    // The dialog with an edit box needs OLE on this thread.
    const HRESULT ole = OleInitialize(nullptr);
    FolderDialog dialog{wide_text(start), L"", nullptr};
    open_folder_dialog = &dialog;
    BROWSEINFOW info = {};
    info.hwndOwner = nullptr; // a window of its own: the program has none
    const std::wstring title = wide_text(prompt + " A path may be typed or pasted below.");
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_EDITBOX | BIF_VALIDATE;
    info.lpfn = folder_callback;
    bool chosen = false;
    LPITEMIDLIST list = SHBrowseForFolderW(&info);
    if (whole_path(dialog.typed)) {
        *folder = utf8_text(dialog.typed.c_str());
        chosen = true;
    } else if (list != nullptr) {
        wchar_t path[MAX_PATH] = {};
        if (SHGetPathFromIDListW(list, path)) {
            *folder = utf8_text(path);
            chosen = true;
        }
    }
    CoTaskMemFree(list);
    open_folder_dialog = nullptr;
    if (SUCCEEDED(ole)) {
        OleUninitialize();
    }
    return chosen;
}

// ---- A dialog of text, an optional list and a row of buttons ------------------------------------
// Built in memory (Windows XP has no task dialogs), laid out when it opens to fit what it holds:
// an icon where it has one, the text as wide as its longest line (wrapped beyond a readable width
// or the screen's), the list below it, the buttons at the bottom right. No line is ever cut off:
// a text taller than the screen can hold goes into a read-only box that scrolls.

constexpr WORD icon_id = 99;
constexpr WORD text_id = 100;
constexpr WORD list_id = 101;
constexpr WORD first_button_id = 200;

struct ChoiceDialog {
    std::wstring text;
    std::vector<std::wstring> items;   // the list; empty: none
    std::vector<std::wstring> buttons; // the last is the one Escape and the close box press
    LPCWSTR icon = nullptr;            // one of Windows' own icons (IDI_WARNING...), or none
    int item = -1;                     // the item chosen
    int default_button = 0;            // the one Enter presses
};

// A dialog template, written word by word.
struct Template {
    std::vector<WORD> words;
    void align() {
        if (words.size() % 2 != 0) {
            words.push_back(0);
        }
    }
    void dword(DWORD value) {
        words.push_back(LOWORD(value));
        words.push_back(HIWORD(value));
    }
    void text(const std::wstring& value) {
        words.insert(words.end(), value.begin(), value.end());
        words.push_back(0);
    }
    void item(DWORD style, WORD id, WORD control_class, const std::wstring& caption) {
        align();
        dword(style | WS_CHILD | WS_VISIBLE);
        dword(0);
        words.insert(words.end(), {0, 0, 10, 10, id, 0xFFFF, control_class});
        text(caption);
        words.push_back(0); // no creation data
    }
};

void place(HWND dialog, int id, int x, int y, int width, int height) {
    SetWindowPos(GetDlgItem(dialog, id), nullptr, x, y, width, height, SWP_NOZORDER);
}

// How the dialog's text is measured and drawn: wrapped as an edit box wraps it, long words
// broken where they must be.
constexpr UINT text_format = DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_EXPANDTABS;

// The static text replaced by a read-only edit box of the same place that scrolls.
void make_text_scroll(HWND window, const ChoiceDialog& dialog) {
    HWND old = GetDlgItem(window, text_id);
    DestroyWindow(old);
    HWND box = CreateWindowExW(
        WS_EX_CLIENTEDGE, L"EDIT", L"", // the text is set once it has its size
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY, 0, 0, 10, 10,
        window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(text_id)), GetModuleHandleW(nullptr),
        nullptr);
    SendMessageW(box, WM_SETFONT, SendMessageW(window, WM_GETFONT, 0, 0), FALSE);
    // In the tab order where the text was: first, or after the icon.
    SetWindowPos(box, dialog.icon != nullptr ? GetDlgItem(window, icon_id) : HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void lay_out(HWND window, const ChoiceDialog& dialog) {
    // In dialog units: the margin, the button height, a button's padding; the text's width at
    // least and at most (a line longer than that is wrapped), a button's width at least.
    RECT units = {7, 14, 4, 0}, widths = {160, 400, 50, 0};
    MapDialogRect(window, &units);
    MapDialogRect(window, &widths);
    const int margin = units.left, button_height = units.top, padding = units.right;
    const DWORD style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
    const DWORD ex_style = static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE));
    RECT frame = {0, 0, 0, 0};
    AdjustWindowRectEx(&frame, style, FALSE, ex_style);
    const int frame_width = frame.right - frame.left, frame_height = frame.bottom - frame.top;
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int work_width = work.right - work.left, work_height = work.bottom - work.top;
    const int icon_size = dialog.icon != nullptr ? GetSystemMetrics(SM_CYICON) : 0;
    const int icon_room = dialog.icon != nullptr ? GetSystemMetrics(SM_CXICON) + margin : 0;
    // What a scrolling box adds around its text: its edges, its inner margins, its scroll bar.
    const int box_room = GetSystemMetrics(SM_CXVSCROLL) + 4 * GetSystemMetrics(SM_CXEDGE) + 8;
    const int most_width =
        std::max<int>(widths.left, std::min<int>(widths.top, work_width - frame_width - 2 * margin -
                                                                 icon_room - box_room));

    HWND text = GetDlgItem(window, text_id);
    HDC dc = GetDC(text);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0)));
    RECT natural = {0, 0, most_width, 0}; // the longest line, wrapped only where it must be
    DrawTextW(dc, dialog.text.c_str(), -1, &natural, DT_CALCRECT | text_format);
    const int text_width = std::min<int>(most_width, std::max<int>(widths.left, natural.right));
    RECT measured = {0, 0, text_width, 0};
    DrawTextW(dc, dialog.text.c_str(), -1, &measured, DT_CALCRECT | text_format);
    std::vector<int> button_widths;
    int buttons_width = -margin;
    for (const std::wstring& caption : dialog.buttons) {
        RECT r = {0, 0, 0, 0};
        DrawTextW(dc, caption.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
        button_widths.push_back(std::max<int>(widths.right, r.right + 2 * padding));
        buttons_width += button_widths.back() + margin;
    }
    int list_width = 0;
    for (const std::wstring& item : dialog.items) {
        RECT r = {0, 0, 0, 0};
        DrawTextW(dc, item.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        list_width = std::max<int>(list_width, r.right + box_room);
    }
    SelectObject(dc, old);
    ReleaseDC(text, dc);

    int list_height = 0;
    if (!dialog.items.empty()) {
        const int rows = std::min<int>(static_cast<int>(dialog.items.size()), 8);
        list_height =
            rows * static_cast<int>(SendDlgItemMessageW(window, list_id, LB_GETITEMHEIGHT, 0, 0)) +
            4;
    }
    // The height the screen leaves the text: all of it, or a box that scrolls.
    const int below =
        margin + (list_height > 0 ? list_height + margin : 0) + button_height + margin;
    const int room = work_height - frame_height - margin - below;
    const bool scrolls = measured.bottom > room;
    const int text_height = scrolls ? room : measured.bottom;
    // (Room to spare: under wine the static control draws a line a little wider than DrawText
    // measures it, and cuts off what passes its edge.)
    const int text_box_width = text_width + (scrolls ? box_room : 2 * margin);
    if (scrolls) {
        make_text_scroll(window, dialog);
    }
    const int width =
        std::min<int>(work_width - frame_width - 2 * margin,
                      std::max({icon_room + text_box_width, buttons_width, list_width}));

    if (dialog.icon != nullptr) {
        place(window, icon_id, margin, margin, icon_size, icon_size);
    }
    place(window, text_id, margin + icon_room, margin, text_box_width, text_height);
    if (scrolls) {
        SetDlgItemTextW(window, text_id, dialog.text.c_str());
        // Shown from its first line, where the verdict is, once the dialog is shown: when it
        // opens, Windows selects all of the box's text, which scrolls it to the end.
        PostMessageW(window, WM_APP, 0, 0);
    }
    int y = margin + std::max(text_height, icon_size) + margin;
    if (list_height > 0) {
        place(window, list_id, margin, y, width, list_height);
        y += list_height + margin;
    }
    int x = margin + width - buttons_width;
    for (std::size_t i = 0; i < dialog.buttons.size(); ++i) {
        place(window, static_cast<int>(first_button_id + i), x, y, button_widths[i], button_height);
        x += button_widths[i] + margin;
    }
    y += button_height + margin;

    const int whole_width = width + 2 * margin + frame_width, whole_height = y + frame_height;
    SetWindowPos(window, HWND_TOP, work.left + std::max(0, (work_width - whole_width) / 2),
                 work.top + std::max(0, (work_height - whole_height) / 2), whole_width,
                 whole_height, 0);
}

INT_PTR CALLBACK choice_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    ChoiceDialog* dialog = reinterpret_cast<ChoiceDialog*>(GetWindowLongPtrW(window, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        dialog = reinterpret_cast<ChoiceDialog*>(l);
        SetWindowLongPtrW(window, DWLP_USER, l);
        SetDlgItemTextW(window, text_id, dialog->text.c_str());
        if (dialog->icon != nullptr) {
            SendDlgItemMessageW(window, icon_id, STM_SETICON,
                                reinterpret_cast<WPARAM>(LoadIconW(nullptr, dialog->icon)), 0);
        }
        for (const std::wstring& item : dialog->items) {
            SendDlgItemMessageW(window, list_id, LB_ADDSTRING, 0,
                                reinterpret_cast<LPARAM>(item.c_str()));
        }
        SendDlgItemMessageW(window, list_id, LB_SETCURSEL, 0, 0);
        lay_out(window, *dialog);
        // Enter presses the default button wherever the focus is (on the list too).
        SendMessageW(window, DM_SETDEFID, first_button_id + dialog->default_button, 0);
        SetForegroundWindow(window);
        SetFocus(GetDlgItem(window, dialog->items.empty() ? first_button_id + dialog->default_button
                                                          : list_id));
        return FALSE; // the focus is set
    case WM_APP:      // the text that scrolls, back at its first line
        SendDlgItemMessageW(window, text_id, EM_SETSEL, 0, 0);
        SendDlgItemMessageW(window, text_id, WM_VSCROLL, SB_TOP, 0);
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(w);
        if (id == list_id && HIWORD(w) == LBN_DBLCLK) {
            dialog->item =
                static_cast<int>(SendDlgItemMessageW(window, list_id, LB_GETCURSEL, 0, 0));
            EndDialog(window, 0);
        } else if (id == IDCANCEL) {
            EndDialog(window, static_cast<INT_PTR>(dialog->buttons.size() - 1));
        } else if (id >= first_button_id &&
                   id < first_button_id + static_cast<int>(dialog->buttons.size())) {
            dialog->item =
                static_cast<int>(SendDlgItemMessageW(window, list_id, LB_GETCURSEL, 0, 0));
            EndDialog(window, id - first_button_id);
        }
        return TRUE;
    }
    }
    return FALSE;
}

// Shows the dialog; the index of the button pressed (the last when it was closed). It has no
// owner: after a double click the program has no window of its own (its console is gone), and
// the dialog is a window of its own on the taskbar.
int show_choice(ChoiceDialog* dialog) {
    Template t;
    t.dword(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    t.dword(WS_EX_APPWINDOW);
    t.words.push_back(static_cast<WORD>((dialog->icon != nullptr ? 1 : 0) + 1 +
                                        (dialog->items.empty() ? 0 : 1) + dialog->buttons.size()));
    t.words.insert(t.words.end(), {0, 0, 100, 100, 0, 0}); // place, size; no menu, no class
    t.text(title);
    t.words.push_back(8);
    t.text(L"MS Shell Dlg");
    if (dialog->icon != nullptr) {
        t.item(SS_ICON, icon_id, 0x0082, L"");
    }
    t.item(SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, text_id, 0x0082, L"");
    if (!dialog->items.empty()) {
        t.item(WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
               list_id, 0x0083, L"");
    }
    for (std::size_t i = 0; i < dialog->buttons.size(); ++i) {
        t.item(WS_TABSTOP | (static_cast<int>(i) == dialog->default_button ? BS_DEFPUSHBUTTON
                                                                           : BS_PUSHBUTTON),
               static_cast<WORD>(first_button_id + i), 0x0080, dialog->buttons[i]);
    }
    const INT_PTR pressed = DialogBoxIndirectParamW(
        GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(t.words.data()), nullptr,
        choice_procedure, reinterpret_cast<LPARAM>(dialog));
    return pressed < 0 ? static_cast<int>(dialog->buttons.size() - 1) : static_cast<int>(pressed);
}

int pick(const std::string& text, const std::vector<std::string>& items) {
    ChoiceDialog dialog{box_text(text), {}, {L"OK", L"Cancel"}};
    for (const std::string& item : items) {
        dialog.items.push_back(wide_text(item));
    }
    return show_choice(&dialog) == 0 ? dialog.item : -1;
}

int offer(const std::string& text, const std::vector<std::string>& actions, int default_action) {
    ChoiceDialog dialog{box_text(text), {}, {}};
    for (const std::string& action : actions) {
        dialog.buttons.push_back(wide_text(action));
    }
    // With nothing to offer, the dialog only says something: its one button closes it.
    dialog.buttons.push_back(actions.empty() ? L"OK" : L"Cancel");
    dialog.default_button = default_action >= 0 && default_action < static_cast<int>(actions.size())
                                ? default_action
                                : static_cast<int>(actions.size());
    const int pressed = show_choice(&dialog);
    return pressed + 1 < static_cast<int>(dialog.buttons.size()) ? pressed : -1;
}

// The outcome in the same dialog (a message box cuts a long text off at the screen's edge), with
// its icon and sound, and Yes and No for the question it ends in; Escape answers No.
bool outcome(DialogIcon icon, const std::string& text) {
    // (Windows' own icons by number: IDI_... are spelled for the narrow calls.)
    const LPCWSTR icons[] = {MAKEINTRESOURCEW(32516), MAKEINTRESOURCEW(32515),
                             MAKEINTRESOURCEW(32513)};
    constexpr UINT sounds[] = {MB_ICONINFORMATION, MB_ICONWARNING, MB_ICONERROR};
    ChoiceDialog dialog{box_text(text), {}, {L"&Yes", L"&No"}};
    dialog.icon = icons[static_cast<int>(icon)];
    MessageBeep(sounds[static_cast<int>(icon)]);
    return show_choice(&dialog) == 0;
}

// The same program again, elevated; it starts with the folder dialog, as after a double click.
bool run_as_administrator() {
    const FilePath program = program_path();
    if (program.empty()) {
        return false;
    }
    return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"runas", program.c_str(), nullptr,
                                                   nullptr, SW_SHOWNORMAL)) > 32;
}

} // namespace

SetupDialogs windows_dialogs() {
    return {choose_folder, pick, offer, outcome, run_as_administrator};
}

// The keyboard under Windows. Typed: SendInput into a focused window of the program's own (on
// the desktop of its own that standin/system_win32.cpp makes). Hooked: before module_init the
// world points the module's imports of SetWindowsHookExA and UnhookWindowsHookEx at two
// functions of its own, which note the keyboard hook procedure and its handle and then make the
// real call. The module's hook is installed as ever; the world only knows where its procedure is.
#include <windows.h>

#include <initializer_list>

#include "standin/image.h"
#include "standin/keyboard.h"

Keyboard g_keyboard;

namespace {

HOOKPROC g_proc; // the module's keyboard hook procedure while it is installed
HHOOK g_hook;
HWND g_key_window;

LRESULT CALLBACK key_wndproc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (g_keyboard.open && wp < 256) {
        KeyboardProbe& d = g_keyboard.delivered;
        if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) {
            ++d.delivered_downs[wp];
        } else if (msg == WM_KEYUP || msg == WM_SYSKEYUP) {
            ++d.delivered_ups[wp];
        }
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

bool has_keyboard() {
    return g_key_window != nullptr && GetForegroundWindow() == g_key_window &&
           GetFocus() == g_key_window;
}

HHOOK WINAPI watched_set_hook(int id, HOOKPROC proc, HINSTANCE instance, DWORD thread) {
    HHOOK hook = SetWindowsHookExA(id, proc, instance, thread);
    if (hook != nullptr && id == WH_KEYBOARD) {
        g_proc = proc;
        g_hook = hook;
    }
    return hook;
}

BOOL WINAPI watched_unhook(HHOOK hook) {
    if (hook != nullptr && hook == g_hook) {
        g_proc = nullptr;
        g_hook = nullptr;
    }
    return UnhookWindowsHookEx(hook);
}

// Points every slot of the module's import address table that holds `real` at `watcher`.
void redirect_imports(HMODULE module, uintptr_t real, uintptr_t watcher) {
    auto* base = reinterpret_cast<uint8_t*>(module);
    const IMAGE_NT_HEADERS32* nt = image_headers(base);
    const IMAGE_DATA_DIRECTORY& dir =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (real == 0 || dir.VirtualAddress == 0) {
        return;
    }
    auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
    for (; d->Name != 0; ++d) {
        auto* slot = reinterpret_cast<IMAGE_THUNK_DATA32*>(base + d->FirstThunk);
        for (; slot->u1.Function != 0; ++slot) {
            if (slot->u1.Function != real) {
                continue;
            }
            DWORD was = 0;
            if (VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE,
                               &was)) {
                slot->u1.Function = watcher;
                VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, was, &was);
            }
        }
    }
}

} // namespace

void keyboard_watch(const LoadedModule* module) {
    g_proc = nullptr;
    g_hook = nullptr;
    if (module->library == nullptr) {
        return;
    }
    HMODULE user32 = GetModuleHandleA("user32.dll");
    auto* lib = static_cast<HMODULE>(module->library);
    auto address = [user32](const char* name) {
        return reinterpret_cast<uintptr_t>(GetProcAddress(user32, name));
    };
    redirect_imports(lib, address("SetWindowsHookExA"),
                     reinterpret_cast<uintptr_t>(&watched_set_hook));
    redirect_imports(lib, address("UnhookWindowsHookEx"),
                     reinterpret_cast<uintptr_t>(&watched_unhook));
}

bool keyboard_hook_ready() {
    return g_proc != nullptr;
}

bool keyboard_hand(uint8_t vk, bool down) {
    const uint32_t flags = keystroke_flags(vk, down);
    return g_proc == nullptr ||
           g_proc(HC_ACTION, vk, static_cast<LPARAM>(static_cast<int32_t>(flags))) == 0;
}

// ---- Typed ----------------------------------------------------------------------------------

bool keyboard_open() {
    // One window for the whole program, made on the first open and kept: under wine without a
    // window manager, hiding or destroying a top-level window waits two seconds for a state
    // change that never comes, so closing only stops the counts.
    g_keyboard.open = false;
    if (g_key_window == nullptr || !IsWindow(g_key_window)) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = key_wndproc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "EngineStartBenchKeys";
        RegisterClassA(&wc);
        g_key_window = CreateWindowExA(0, wc.lpszClassName, "engine_start bench",
                                       WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, nullptr,
                                       nullptr, wc.hInstance, nullptr);
        if (g_key_window == nullptr) {
            return false;
        }
    }
    // Keystrokes typed with SendInput go to the focus window of the foreground thread: make it
    // ours, and wait until Windows says so (up to 5 s: under CPU emulation a new desktop's own
    // helper program takes its time to start).
    ShowWindow(g_key_window, SW_SHOW);
    const DWORD since = GetTickCount();
    while (!has_keyboard() && GetTickCount() - since < 5000) {
        SetForegroundWindow(g_key_window);
        SetFocus(g_key_window);
        keyboard_pump();
        if (!has_keyboard()) {
            Sleep(10);
        }
    }
    // No key held over from an earlier user of the keyboard: Ctrl first, so that releasing E
    // cannot look like Ctrl+E.
    for (int vk : {VK_LCONTROL, VK_RCONTROL, VK_CONTROL, int{'E'}}) {
        if (GetAsyncKeyState(vk) & 0x8000) {
            keyboard_type(static_cast<uint8_t>(vk == VK_CONTROL ? VK_LCONTROL : vk), false);
        }
    }
    keyboard_pump();
    g_keyboard.delivered = KeyboardProbe{};
    g_keyboard.open = true;
    return has_keyboard();
}

void keyboard_close() {
    keyboard_pump();
    g_keyboard.open = false;
}

void keyboard_type(uint8_t vk, bool down) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    if (vk == VK_RCONTROL) {
        in.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY; // the right Ctrl key is an extended key
    }
    SendInput(1, &in, sizeof in);
    keyboard_pump();
}

void keyboard_pump() {
    // Keystrokes reach the thread's queue a moment after SendInput; take whatever has arrived.
    for (int round = 0; round < 5; ++round) {
        MSG msg;
        bool any = false;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            any = true;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (!any && round > 1) {
            break;
        }
        Sleep(5);
    }
}

int keyboard_hook_count() {
    return -1;
}

bool keyboard_is_real() {
    return true;
}

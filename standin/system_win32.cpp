// The stand-in world's system under wine: the real .gau through LoadLibrary, a real top-level
// window of class "UIPCMAIN", and keystrokes typed with SendInput into a focused window of our own.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "standin/system.h"

namespace {

struct PeerWindow {
    PeerWindowProc proc;
    void* context;
};

KeyboardProbe* g_probe;
HWND g_key_window;

// Every program of the bench runs on a desktop of its own, made before the program's first
// window or hook. Under one wineserver the test programs that ctest runs side by side would
// otherwise share one desktop: the module of one program would find another program's
// "UIPCMAIN" window and send it a block that lives in another address space, and keystrokes
// typed by one program would reach another program's focused window. On a real Windows desktop
// the module would find a running simulator's own "UIPCMAIN" window there and write to its
// engines: without a desktop of its own, the bench loads no module.
struct OwnDesktop {
    bool made = false;
    OwnDesktop() {
        char name[32];
        std::snprintf(name, sizeof name, "engine-start-%lu", GetCurrentProcessId());
        HDESK desktop = CreateDesktopA(name, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
        made = desktop != nullptr && SetThreadDesktop(desktop);
    }
} own_desktop;

LRESULT CALLBACK peer_wndproc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* w = reinterpret_cast<PeerWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (w != nullptr && msg >= WM_USER) {
        return w->proc(w->context, msg, wp, lp);
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

LRESULT CALLBACK key_wndproc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (g_probe != nullptr && wp < 256) {
        if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) {
            ++g_probe->delivered_downs[wp];
        } else if (msg == WM_KEYUP || msg == WM_SYSKEYUP) {
            ++g_probe->delivered_ups[wp];
        }
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

bool has_keyboard() {
    return g_key_window != nullptr && GetForegroundWindow() == g_key_window &&
           GetFocus() == g_key_window;
}

void module_directory_path(const char* name, char* out, DWORD size) {
    DWORD n = GetModuleFileNameA(nullptr, out, size);
    while (n > 0 && out[n - 1] != '\\' && out[n - 1] != '/') {
        --n;
    }
    out[n] = 0;
    std::strncat(out, name, size - n - 1);
}

// The first code section of the image loaded at `base`; 0..0 when there is none.
void code_section(const uint8_t* base, uintptr_t* begin, uintptr_t* end) {
    *begin = *end = 0;
    if (base == nullptr) {
        return;
    }
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    auto* section = IMAGE_FIRST_SECTION(nt);
    for (unsigned i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        if (section->Characteristics & IMAGE_SCN_CNT_CODE) {
            *begin = reinterpret_cast<uintptr_t>(base + section->VirtualAddress);
            *end = *begin + section->Misc.VirtualSize;
            return;
        }
    }
}

} // namespace

bool bench_load_module(LoadedModule* out, const char* path, char* error, int error_size) {
    if (!own_desktop.made) {
        std::snprintf(error, static_cast<size_t>(error_size),
                      "no desktop of its own could be made (error %lu), and on the user's desktop "
                      "the module could reach a running simulator's FSUIPC",
                      GetLastError());
        return false;
    }
    char full[MAX_PATH];
    if (path == nullptr || path[0] == 0) {
        module_directory_path(module_file_name, full, sizeof full);
        path = full;
    }
    HMODULE lib = LoadLibraryA(path);
    if (lib == nullptr) {
        std::snprintf(error, static_cast<size_t>(error_size), "cannot load %s (error %lu)", path,
                      GetLastError());
        return false;
    }
    auto* it = reinterpret_cast<ImportTableRecord*>(GetProcAddress(lib, "ImportTable"));
    auto* lk = reinterpret_cast<LinkageRecord*>(GetProcAddress(lib, "Linkage"));
    if (it == nullptr || lk == nullptr) {
        std::snprintf(error, static_cast<size_t>(error_size), "%s lacks ImportTable or Linkage",
                      path);
        FreeLibrary(lib);
        return false;
    }
    *out = LoadedModule{it, lk, lib};
    return true;
}

void bench_unload_module(LoadedModule* module) {
    if (module->library != nullptr) {
        FreeLibrary(static_cast<HMODULE>(module->library));
    }
    *module = LoadedModule{};
}

void bench_module_code_range(const LoadedModule* module, uintptr_t* begin, uintptr_t* end) {
    code_section(static_cast<const uint8_t*>(module->library), begin, end);
}

void bench_program_code_range(uintptr_t* begin, uintptr_t* end) {
    code_section(reinterpret_cast<const uint8_t*>(GetModuleHandleA(nullptr)), begin, end);
}

void* bench_create_peer_window(const char* class_name, PeerWindowProc proc, void* context) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = peer_wndproc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = class_name;
    RegisterClassA(&wc); // fails harmlessly when the class exists already
    auto* w = new PeerWindow{proc, context};
    HWND hwnd = CreateWindowExA(0, class_name, "", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                                wc.hInstance, nullptr);
    if (hwnd == nullptr) {
        delete w;
        return nullptr;
    }
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
    return hwnd;
}

void bench_destroy_peer_window(void* window) {
    HWND hwnd = static_cast<HWND>(window);
    auto* w = reinterpret_cast<PeerWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    DestroyWindow(hwnd);
    delete w;
}

bool bench_keyboard_open(KeyboardProbe* probe) {
    // One window for the whole program, made on the first open and kept: under wine without a
    // window manager, hiding or destroying a top-level window waits two seconds for a state
    // change that never comes, so closing only lets go of the probe.
    g_probe = nullptr;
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
        bench_pump();
        if (!has_keyboard()) {
            Sleep(10);
        }
    }
    // No key held over from an earlier user of the keyboard: Ctrl first, so that releasing E
    // cannot look like Ctrl+E.
    for (int vk : {VK_LCONTROL, VK_RCONTROL, VK_CONTROL, int{'E'}}) {
        if (GetAsyncKeyState(vk) & 0x8000) {
            bench_key(static_cast<uint8_t>(vk == VK_CONTROL ? VK_LCONTROL : vk), false);
        }
    }
    bench_pump();
    *probe = KeyboardProbe{};
    g_probe = probe;
    return has_keyboard();
}

void bench_keyboard_close() {
    bench_pump();
    g_probe = nullptr;
}

void bench_key(uint8_t vk, bool down) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    if (vk == VK_RCONTROL) {
        in.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY; // the right Ctrl key is an extended key
    }
    SendInput(1, &in, sizeof in);
    bench_pump();
}

void bench_pump() {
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

int bench_hook_count() {
    return -1;
}

bool bench_real_keyboard() {
    return true;
}

// The stand-in world's system under wine: the real .gau through LoadLibrary and a real top-level
// window of class "UIPCMAIN", on a desktop of the program's own.
#include <windows.h>

#include <cstdio>
#include <string>

#include "files/program.h"
#include "files/wide_text.h"
#include "standin/image.h"
#include "standin/system.h"

namespace {

struct PeerWindow {
    PeerWindowProc proc;
    void* context;
};

// Every program of the world runs on a desktop of its own, made before the program's first
// window or hook. Under one wineserver the test programs that ctest runs side by side would
// otherwise share one desktop: the module of one program would find another program's
// "UIPCMAIN" window and send it a block that lives in another address space, and keystrokes
// typed by one program would reach another program's focused window. On a real Windows desktop
// the module would find a running simulator's own "UIPCMAIN" window there and write to its
// engines: without a desktop of its own, the world loads no module.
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

// Windows' own words for an error code, with the file named where the words hold a place for
// it ("%1 is not a valid Win32 application.") given as `file`.
std::string words_naming(DWORD code, const std::string& file) {
    std::string words = windows_words(code);
    const size_t insert = words.find("%1");
    if (insert != std::string::npos) {
        words.replace(insert, 2, file);
    }
    return words;
}

// The first code section of the image loaded at `base`; 0..0 when there is none.
void code_section(const uint8_t* base, uintptr_t* begin, uintptr_t* end) {
    *begin = *end = 0;
    if (base == nullptr) {
        return;
    }
    const IMAGE_NT_HEADERS32* nt = image_headers(base);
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

bool system_load_module(LoadedModule* out, const char* path, char* error, int error_size) {
    if (!own_desktop.made) {
        std::snprintf(error, static_cast<size_t>(error_size),
                      "no desktop of its own could be made (%s), and on the user's desktop "
                      "the module could reach a running simulator's FSUIPC",
                      words_naming(GetLastError(), "the desktop").c_str());
        return false;
    }
    // Through the wide calls, so that a folder of any name works; named in UTF-8.
    const FilePath file =
        path == nullptr || path[0] == 0 ? beside_program(module_file_name) : path_from_utf8(path);
    const std::string named = shown(file);
    HMODULE lib = LoadLibraryW(file.c_str());
    if (lib == nullptr) {
        const DWORD code = GetLastError();
        // The file's own name, for Windows' words to name it.
        std::snprintf(error, static_cast<size_t>(error_size), "cannot load %s: %s", named.c_str(),
                      words_naming(code, shown(file.filename())).c_str());
        return false;
    }
    auto* it = reinterpret_cast<ImportTableRecord*>(GetProcAddress(lib, "ImportTable"));
    auto* lk = reinterpret_cast<LinkageRecord*>(GetProcAddress(lib, "Linkage"));
    if (it == nullptr || lk == nullptr) {
        std::snprintf(error, static_cast<size_t>(error_size), "%s lacks ImportTable or Linkage",
                      named.c_str());
        FreeLibrary(lib);
        return false;
    }
    *out = LoadedModule{it, lk, lib};
    return true;
}

void system_unload_module(LoadedModule* module) {
    if (module->library != nullptr) {
        FreeLibrary(static_cast<HMODULE>(module->library));
    }
    *module = LoadedModule{};
}

void system_module_code_range(const LoadedModule* module, uintptr_t* begin, uintptr_t* end) {
    code_section(static_cast<const uint8_t*>(module->library), begin, end);
}

void system_program_code_range(uintptr_t* begin, uintptr_t* end) {
    code_section(reinterpret_cast<const uint8_t*>(GetModuleHandleA(nullptr)), begin, end);
}

void* system_create_peer_window(const char* class_name, PeerWindowProc proc, void* context) {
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

void system_destroy_peer_window(void* window) {
    HWND hwnd = static_cast<HWND>(window);
    auto* w = reinterpret_cast<PeerWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    DestroyWindow(hwnd);
    delete w;
}

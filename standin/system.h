// What the bench, the tests and the benchmarks need from the system around the module: loading
// the module, the add-on's window, and the keyboard. standin/system_win32.cpp does it for real
// under wine (LoadLibrary of the .gau, a top-level window of class "UIPCMAIN", keystrokes typed
// with SendInput into a focused window of the bench's own); the native build's
// standin/system_native.cpp uses the linked module and the Windows stand-in of
// platform/standin.h.
#pragma once

#include <cstdint>

#include "module/exports.h"

struct LoadedModule {
    ImportTableRecord* import_table;
    LinkageRecord* linkage;
    void* library; // the loaded .gau; null in the native build
};

// The module file to load in the win32 build: the .gau beside the running program.
constexpr char module_file_name[] = "engine_start.gau";

// Loads the module with every field at its load value. Answers false with a reason in `error`.
bool bench_load_module(LoadedModule* out, const char* path, char* error, int error_size);
void bench_unload_module(LoadedModule* module);

// The address range of the module's code: every request block's header must point into it.
void bench_module_code_range(const LoadedModule* module, uintptr_t* begin, uintptr_t* end);
// The address range of the running program's own code: for programs that link the module's
// objects in (the client's tests), whose blocks' headers point there.
void bench_program_code_range(uintptr_t* begin, uintptr_t* end);

// The add-on's window. `proc` answers each message as the window's procedure would.
using PeerWindowProc = intptr_t (*)(void* context, uint32_t message, uintptr_t wparam,
                                    intptr_t lparam);
void* bench_create_peer_window(const char* class_name, PeerWindowProc proc, void* context);
void bench_destroy_peer_window(void* window);

// The keyboard. A key goes down (or repeats) or up as input of the thread that ran
// module_init; bench_pump then lets that thread take its messages, so that the hook runs.
// `delivered` counts the keystrokes that reached the bench's window past every hook.
struct KeyboardProbe {
    int delivered_downs[256]; // WM_KEYDOWN per virtual-key code that reached the window
    int delivered_ups[256];
};
bool bench_keyboard_open(KeyboardProbe* probe); // a focused window of the bench's own
void bench_keyboard_close();
void bench_key(uint8_t vk, bool down);
void bench_pump();

// The keyboard hooks installed now, where the platform can count them (the native stand-in);
// -1 under Windows, where only typing shows whether a hook is still there.
int bench_hook_count();

// Whether keystrokes go through the real Windows input path.
bool bench_real_keyboard();

// The keystroke's flag word as Windows builds it: repeat count 1, bit 30 the key's previous
// state (set for an auto-repeat and for every key-up), bit 31 set while the key goes up.
// `held` is the key's state so far, and becomes `down`.
inline uint32_t keystroke_flags(bool* held, bool down) {
    uint32_t flags = 0x00000001u;
    if (*held) {
        flags |= 0x40000000u;
    }
    if (!down) {
        flags |= 0xC0000000u;
    }
    *held = down;
    return flags;
}

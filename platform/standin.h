// The native build's stand-in for the Windows calls of platform.h.
//
// It keeps one record, `Standin`, that tests and the bench read and steer: the hooks installed,
// the windows that FindWindowExA can find (by class), and counters of every call. A window is a
// procedure with a context pointer; SendMessageA calls it synchronously, as Windows does for a
// window of the calling thread.
#pragma once

#include <cstdint>

#include "platform/platform.h"

using StandinWindowProc = intptr_t (*)(void* context, uint32_t message, uintptr_t wparam,
                                       intptr_t lparam);

constexpr int standin_max_hooks = 8;
constexpr int standin_max_windows = 4;

struct StandinHook {
    KeyboardHookProc proc; // null when the slot is free
    uint32_t thread_id;
    HookHandle handle;
};

struct StandinWindow {
    char class_name[32]; // empty when the slot is free
    StandinWindowProc proc;
    void* context;
};

struct Standin {
    uint32_t thread_id;        // what GetCurrentThreadId answers
    bool fail_set_hook;        // SetWindowsHookExA answers null
    bool no_sse2;              // IsProcessorFeaturePresent answers no for SSE2
    intptr_t next_hook_result; // what CallNextHookEx answers
    StandinHook hooks[standin_max_hooks];
    StandinWindow windows[standin_max_windows];
    uint32_t next_handle; // handles are small distinct numbers
    // Counters and the arguments of the latest call, for tests.
    int set_hook_calls, unhook_calls, next_hook_calls, find_window_calls, send_message_calls;
    HookHandle last_unhooked;
    int32_t last_next_hook_code;
    uintptr_t last_next_hook_wparam;
    intptr_t last_next_hook_lparam;
};

extern Standin g_standin;

// Back to the state of a fresh process: no hooks, no windows, counters at 0.
void standin_reset();

// Windows.
WindowHandle standin_create_window(const char* class_name, StandinWindowProc proc, void* context);
void standin_destroy_window(WindowHandle window);

// Hooks: the number installed now, and a keystroke handed to the hook chain as Windows would
// (the most recently installed hook first). Returns the chain's result, or the stand-in's
// `next_hook_result` when no hook is installed.
int standin_hook_count();
intptr_t standin_keystroke(int32_t code, uintptr_t vk, intptr_t lparam);

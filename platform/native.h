// The native build's body of the Windows calls of platform.h.
//
// It keeps one record, `NativeWindows`, that tests and the bench read and steer: the hooks
// installed, the windows that FindWindowExA can find (by class), and counters of every call. A
// window is a procedure with a context pointer; SendMessageA calls it synchronously, as Windows
// does for a window of the calling thread.
#pragma once

#include <cstdint>

#include "platform/platform.h"

using NativeWindowProc = intptr_t (*)(void* context, uint32_t message, uintptr_t wparam,
                                      intptr_t lparam);

constexpr int native_max_hooks = 8;
constexpr int native_max_windows = 4;

struct NativeHook {
    KeyboardHookProc proc; // null when the slot is free
    uint32_t thread_id;
    HookHandle handle;
};

struct NativeWindow {
    char class_name[32]; // empty when the slot is free
    NativeWindowProc proc;
    void* context;
};

struct NativeWindows {
    uint32_t thread_id;        // what GetCurrentThreadId answers
    bool fail_set_hook;        // SetWindowsHookExA answers null
    bool no_sse2;              // IsProcessorFeaturePresent answers no for SSE2
    intptr_t next_hook_result; // what CallNextHookEx answers
    NativeHook hooks[native_max_hooks];
    NativeWindow windows[native_max_windows];
    uint32_t next_handle; // handles are small distinct numbers
    // Counters and the arguments of the latest call, for tests.
    int set_hook_calls, unhook_calls, next_hook_calls, find_window_calls, send_message_calls;
    HookHandle last_unhooked;
    int32_t last_next_hook_code;
    uintptr_t last_next_hook_wparam;
    intptr_t last_next_hook_lparam;
};

extern NativeWindows g_native;

// Back to the state of a fresh process: no hooks, no windows, counters at 0.
void native_reset();

// Windows.
WindowHandle native_create_window(const char* class_name, NativeWindowProc proc, void* context);
void native_destroy_window(WindowHandle window);

// Hooks: the number installed now, and a keystroke handed to the hook chain as Windows would
// (the most recently installed hook first). Returns the chain's result, or the
// `next_hook_result` when no hook is installed.
int native_hook_count();
intptr_t native_keystroke(int32_t code, uintptr_t vk, intptr_t lparam);

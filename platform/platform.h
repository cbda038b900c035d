// The module's seam to Windows: the seven USER32/KERNEL32 calls it makes, declared once.
//
// platform_win32.cpp gives each its real body; platform_native.cpp gives the native build a
// body of its own that tests can observe and steer (platform/native.h). No other file of the module
// knows which of the two it runs on.
#pragma once

#include <cstdint>

#include "platform/callconv.h"

using HookHandle = void*;
using WindowHandle = void*;

// A WH_KEYBOARD hook procedure: hook code, virtual-key code, keystroke flags.
using KeyboardHookProc = intptr_t(ES_STDCALL*)(int32_t code, uintptr_t wparam, intptr_t lparam);

constexpr int32_t wh_keyboard = 2;

uint32_t plat_current_thread_id();                                      // GetCurrentThreadId
HookHandle plat_set_keyboard_hook(KeyboardHookProc proc, uint32_t tid); // SetWindowsHookExA
int32_t plat_unhook(HookHandle hook);                                   // UnhookWindowsHookEx
intptr_t plat_call_next_hook(int32_t code, uintptr_t wparam, intptr_t lparam); // CallNextHookEx
WindowHandle plat_find_window(const char* class_name);                         // FindWindowExA
intptr_t plat_send_message(WindowHandle window, uint32_t message, uintptr_t wparam,
                           intptr_t lparam); // SendMessageA
bool plat_sse2_present(); // IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE)

// The library's entry point's answer to a notification (`reason`, as DllMain receives it):
// false, so that the load fails, when a process attaches on a processor without SSE2, with which
// the module computes; true otherwise. Integer code only, so that it runs on any processor.
constexpr uint32_t plat_process_attach = 1; // DLL_PROCESS_ATTACH
inline bool plat_may_load(uint32_t reason) {
    return reason != plat_process_attach || plat_sse2_present();
}

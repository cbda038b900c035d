// The real Windows calls behind the module's seam.
#include <windows.h>

#include "platform/platform.h"

uint32_t plat_current_thread_id() {
    return GetCurrentThreadId();
}

HookHandle plat_set_keyboard_hook(KeyboardHookProc proc, uint32_t tid) {
    // No module handle: the hook is bound to one thread of this process.
    return SetWindowsHookExA(WH_KEYBOARD, reinterpret_cast<HOOKPROC>(proc), nullptr, tid);
}

int32_t plat_unhook(HookHandle hook) {
    return UnhookWindowsHookEx(static_cast<HHOOK>(hook));
}

intptr_t plat_call_next_hook(int32_t code, uintptr_t wparam, intptr_t lparam) {
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

WindowHandle plat_find_window(const char* class_name) {
    return FindWindowExA(nullptr, nullptr, class_name, nullptr);
}

intptr_t plat_send_message(WindowHandle window, uint32_t message, uintptr_t wparam,
                           intptr_t lparam) {
    return SendMessageA(static_cast<HWND>(window), message, wparam, lparam);
}

bool plat_sse2_present() {
    return IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE) != 0;
}

// The native body of the module's Windows calls; see native.h.
#include <cstring>

#include "platform/native.h"

NativeWindows g_native;

// Value-initialising the whole record frees every hook and window slot and zeroes every counter
// and steering flag; the thread id and first handle are then set, so the first handle handed out
// is 0x100 and never null.
void native_reset() {
    g_native = NativeWindows{};
    g_native.thread_id = 0x1234;
    g_native.next_handle = 0x100;
}

namespace {

// Its constructor runs native_reset during static initialisation, so the record holds its start
// values before any test resets it.
struct NativeInit {
    NativeInit() { native_reset(); }
} native_init;

// Post-increment: the first call answers 0x100 and the next 0x101, so the handles of one run are
// distinct and nonzero.
HookHandle new_handle() {
    return reinterpret_cast<HookHandle>(uintptr_t{g_native.next_handle++});
}

} // namespace

uint32_t plat_current_thread_id() {
    return g_native.thread_id;
}

HookHandle plat_set_keyboard_hook(KeyboardHookProc proc, uint32_t tid) {
    ++g_native.set_hook_calls;
    // A null procedure is refused like a steered failure, so a free slot never holds a hook
    // without a procedure.
    if (g_native.fail_set_hook || proc == nullptr) {
        return nullptr;
    }
    // Takes the lowest free slot; when all eight are taken the call answers null.
    for (NativeHook& h : g_native.hooks) {
        if (h.proc == nullptr) {
            h = NativeHook{proc, tid, new_handle()};
            return h.handle;
        }
    }
    return nullptr;
}

int32_t plat_unhook(HookHandle hook) {
    ++g_native.unhook_calls;
    // Counted and recorded even for a null or unknown handle, so tests can see every unhook
    // attempt.
    g_native.last_unhooked = hook;
    if (hook == nullptr) {
        return 0;
    }
    for (NativeHook& h : g_native.hooks) {
        if (h.proc != nullptr && h.handle == hook) {
            // Freeing the slot also clears its handle, so a second unhook with the same handle
            // answers 0.
            h = NativeHook{};
            return 1;
        }
    }
    return 0;
}

intptr_t plat_call_next_hook(int32_t code, uintptr_t wparam, intptr_t lparam) {
    ++g_native.next_hook_calls;
    g_native.last_next_hook_code = code;
    g_native.last_next_hook_wparam = wparam;
    g_native.last_next_hook_lparam = lparam;
    // No installed hook is called from here; the answer is whatever the test steered.
    return g_native.next_hook_result;
}

WindowHandle plat_find_window(const char* class_name) {
    ++g_native.find_window_calls;
    for (NativeWindow& w : g_native.windows) {
        if (w.proc != nullptr && std::strcmp(w.class_name, class_name) == 0) {
            // The handle is the slot's own address, so it stays valid until that slot is destroyed
            // or reset.
            return &w;
        }
    }
    return nullptr;
}

intptr_t plat_send_message(WindowHandle window, uint32_t message, uintptr_t wparam,
                           intptr_t lparam) {
    ++g_native.send_message_calls;
    for (NativeWindow& w : g_native.windows) {
        if (&w == window && w.proc != nullptr) {
            return w.proc(w.context, message, wparam, lparam);
        }
    }
    return 0; // as SendMessageA answers for a window that no longer exists
}

WindowHandle native_create_window(const char* class_name, NativeWindowProc proc, void* context) {
    for (NativeWindow& w : g_native.windows) {
        if (w.proc == nullptr) {
            // Copies at most 31 characters; the last byte is never written and stays 0 from the
            // reset or destroy, so the name is always terminated.
            std::strncpy(w.class_name, class_name, sizeof w.class_name - 1);
            w.proc = proc;
            w.context = context;
            return &w;
        }
    }
    return nullptr;
}

void native_destroy_window(WindowHandle window) {
    for (NativeWindow& w : g_native.windows) {
        if (&w == window) {
            w = NativeWindow{};
        }
    }
}

int native_hook_count() {
    int n = 0;
    for (const NativeHook& h : g_native.hooks) {
        n += h.proc != nullptr;
    }
    return n;
}

intptr_t native_keystroke(int32_t code, uintptr_t vk, intptr_t lparam) {
    // The most recently installed hook is called first; only one is expected in practice.
    for (int i = native_max_hooks - 1; i >= 0; --i) {
        if (g_native.hooks[i].proc != nullptr) {
            // Only the first live hook found is called, and its answer is returned without
            // visiting any other.
            return g_native.hooks[i].proc(code, vk, lparam);
        }
    }
    return g_native.next_hook_result;
}

bool plat_sse2_present() {
    // no_sse2 is false after a reset, so SSE2 counts as present unless a test turns it off.
    return !g_native.no_sse2;
}

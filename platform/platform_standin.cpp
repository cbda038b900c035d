// Native stand-in for the module's Windows calls; see standin.h.
#include <cstring>

#include "platform/standin.h"

Standin g_standin;

// Resetting frees every hook and window slot and zeroes the counters; the thread id and the first
// handle, 0x100, are then set, so no handle handed out is null.
void standin_reset() {
    g_standin = Standin{};
    g_standin.thread_id = 0x1234;
    g_standin.next_handle = 0x100;
}

namespace {

// Constructed during static initialisation, it calls standin_reset so the record is ready before
// any test code runs.
struct StandinInit {
    StandinInit() { standin_reset(); }
} standin_init;

// Each call answers the current number and counts it up, so two hooks never share a handle.
HookHandle new_handle() {
    return reinterpret_cast<HookHandle>(uintptr_t{g_standin.next_handle++});
}

} // namespace

uint32_t plat_current_thread_id() {
    return g_standin.thread_id;
}

HookHandle plat_set_keyboard_hook(KeyboardHookProc proc, uint32_t tid) {
    ++g_standin.set_hook_calls;
    // Both a steered failure and a null procedure answer null and install nothing, though the call
    // is still counted.
    if (g_standin.fail_set_hook || proc == nullptr) {
        return nullptr;
    }
    // The lowest free slot is taken; with no free slot left the answer is null.
    for (StandinHook& h : g_standin.hooks) {
        if (h.proc == nullptr) {
            h = StandinHook{proc, tid, new_handle()};
            return h.handle;
        }
    }
    return nullptr;
}

int32_t plat_unhook(HookHandle hook) {
    ++g_standin.unhook_calls;
    // The handle is recorded before any check, so a null or unknown one is still visible to tests.
    g_standin.last_unhooked = hook;
    if (hook == nullptr) {
        return 0;
    }
    for (StandinHook& h : g_standin.hooks) {
        if (h.proc != nullptr && h.handle == hook) {
            // The slot is cleared whole, handle included, so unhooking the same handle again
            // answers 0.
            h = StandinHook{};
            return 1;
        }
    }
    return 0;
}

intptr_t plat_call_next_hook(int32_t code, uintptr_t wparam, intptr_t lparam) {
    ++g_standin.next_hook_calls;
    g_standin.last_next_hook_code = code;
    g_standin.last_next_hook_wparam = wparam;
    g_standin.last_next_hook_lparam = lparam;
    // Only records its arguments and answers the steered result; no installed hook is reached from
    // here.
    return g_standin.next_hook_result;
}

WindowHandle plat_find_window(const char* class_name) {
    ++g_standin.find_window_calls;
    for (StandinWindow& w : g_standin.windows) {
        // A window slot is live only while its procedure is non-null; the first live slot with an
        // exactly equal class name wins.
        if (w.proc != nullptr && std::strcmp(w.class_name, class_name) == 0) {
            return &w;
        }
    }
    return nullptr;
}

intptr_t plat_send_message(WindowHandle window, uint32_t message, uintptr_t wparam,
                           intptr_t lparam) {
    ++g_standin.send_message_calls;
    for (StandinWindow& w : g_standin.windows) {
        // The procedure runs synchronously on the caller's stack, so anything it does happens
        // before this call returns.
        if (&w == window && w.proc != nullptr) {
            return w.proc(w.context, message, wparam, lparam);
        }
    }
    return 0; // as SendMessageA answers for a window that no longer exists
}

WindowHandle standin_create_window(const char* class_name, StandinWindowProc proc, void* context) {
    for (StandinWindow& w : g_standin.windows) {
        if (w.proc == nullptr) {
            // At most one byte short of the buffer is copied, leaving its last byte 0 from the
            // reset, so the name stays terminated.
            std::strncpy(w.class_name, class_name, sizeof w.class_name - 1);
            w.proc = proc;
            w.context = context;
            return &w;
        }
    }
    return nullptr;
}

void standin_destroy_window(WindowHandle window) {
    for (StandinWindow& w : g_standin.windows) {
        // An address that matches no slot leaves every slot untouched.
        if (&w == window) {
            w = StandinWindow{};
        }
    }
}

int standin_hook_count() {
    int n = 0;
    for (const StandinHook& h : g_standin.hooks) {
        n += h.proc != nullptr;
    }
    return n;
}

intptr_t standin_keystroke(int32_t code, uintptr_t vk, intptr_t lparam) {
    // The most recently installed hook is called first; only one is expected in practice.
    for (int i = standin_max_hooks - 1; i >= 0; --i) {
        // The first live hook found from the top index is called, and its answer ends the search.
        if (g_standin.hooks[i].proc != nullptr) {
            return g_standin.hooks[i].proc(code, vk, lparam);
        }
    }
    return g_standin.next_hook_result;
}

bool plat_sse2_present() {
    return !g_standin.no_sse2;
}

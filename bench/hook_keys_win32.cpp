// The hook path under Windows. Before module_init the bench points the module's imports of
// SetWindowsHookExA and UnhookWindowsHookEx at two functions of its own, which note the
// keyboard hook procedure and its handle and then make the real call. The module's hook is
// installed as ever; the bench only knows where its procedure is.
#include <windows.h>

#include "bench/hook_keys.h"

namespace {

HOOKPROC g_proc; // the module's keyboard hook procedure while it is installed
HHOOK g_hook;
bool g_held[256];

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
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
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

void hook_keys_watch(const LoadedModule* module) {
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

bool hook_keys_ready() {
    return g_proc != nullptr;
}

bool hook_key(uint8_t vk, bool down) {
    const uint32_t flags = keystroke_flags(&g_held[vk], down);
    return g_proc == nullptr ||
           g_proc(HC_ACTION, vk, static_cast<LPARAM>(static_cast<int32_t>(flags))) == 0;
}

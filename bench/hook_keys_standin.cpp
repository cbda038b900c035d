// The hook path in the native build: the stand-in hands a keystroke down its chain of installed
// hooks, the module's among them.
#include "bench/hook_keys.h"
#include "platform/standin.h"

namespace {
bool g_held[256];
} // namespace

void hook_keys_watch(const LoadedModule*) {}

bool hook_keys_ready() {
    return standin_hook_count() > 0;
}

bool hook_key(uint8_t vk, bool down) {
    const uint32_t flags = keystroke_flags(&g_held[vk], down);
    return standin_keystroke(0, vk, static_cast<intptr_t>(flags)) == 0;
}

// The stand-in world's system in the native build: the module is linked in, the add-on's window
// and the keyboard are those of the Windows stand-in.
#include "standin/system.h"

#include "fsuipc/link.h"
#include "module/catalogue.h"
#include "module/start_state.h"
#include "platform/standin.h"

namespace {
KeyboardProbe* g_probe;
bool g_held[256]; // keys down as the bench typed them

// Puts the module's state (its record, the link's and the variables') back to the load values,
// as a fresh load of the library does in the win32 build.
void module_state_load() {
    g_start = start_state_at_load();
    g_link = LinkState{};
    g_vars = sim_vars_at_load();
}
} // namespace

bool bench_load_module(LoadedModule* out, const char*, char*, int) {
    // A fresh load: the module's records at their load values and a fresh process's Windows.
    module_state_load();
    ImportTable.panel.table = nullptr;
    ImportTable.global.table = nullptr;
    standin_reset();
    *out = LoadedModule{&ImportTable, &Linkage, nullptr};
    return true;
}

void bench_unload_module(LoadedModule* module) {
    *module = LoadedModule{};
}

// The linker's marks around the program's code, which holds the module in this build.
extern "C" char __executable_start[];
extern "C" char etext[];

void bench_module_code_range(const LoadedModule*, uintptr_t* begin, uintptr_t* end) {
    bench_program_code_range(begin, end);
}

void bench_program_code_range(uintptr_t* begin, uintptr_t* end) {
    *begin = reinterpret_cast<uintptr_t>(__executable_start);
    *end = reinterpret_cast<uintptr_t>(etext);
}

void* bench_create_peer_window(const char* class_name, PeerWindowProc proc, void* context) {
    return standin_create_window(class_name, proc, context);
}

void bench_destroy_peer_window(void* window) {
    standin_destroy_window(window);
}

bool bench_keyboard_open(KeyboardProbe* probe) {
    *probe = KeyboardProbe{};
    g_probe = probe;
    for (bool& h : g_held) {
        h = false;
    }
    return true;
}

void bench_keyboard_close() {
    g_probe = nullptr;
}

void bench_key(uint8_t vk, bool down) {
    const uint32_t flags = keystroke_flags(&g_held[vk], down);
    const intptr_t r = standin_keystroke(0, vk, static_cast<intptr_t>(flags));
    if (r == 0 && g_probe != nullptr) {
        ++(down ? g_probe->delivered_downs : g_probe->delivered_ups)[vk];
    }
}

void bench_pump() {}

int bench_hook_count() {
    return standin_hook_count();
}

bool bench_real_keyboard() {
    return false;
}

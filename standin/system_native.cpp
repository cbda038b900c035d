// The stand-in world's system in the native build: the module is linked in, and the add-on's
// window is one of the platform's native body.
#include "standin/system.h"

#include "fsuipc/link.h"
#include "module/catalogue.h"
#include "module/start_state.h"
#include "platform/native.h"

namespace {
// Puts the module's state (its record, the link's and the variables') back to the load values,
// as a fresh load of the library does in the win32 build.
void module_state_load() {
    g_start = start_state_at_load();
    g_link = LinkState{};
    g_vars = sim_vars_at_load();
}
} // namespace

bool system_load_module(LoadedModule* out, const char*, char*, int) {
    // A fresh load: the module's records at their load values and a fresh process's Windows.
    module_state_load();
    ImportTable.panel.table = nullptr;
    ImportTable.global.table = nullptr;
    native_reset();
    *out = LoadedModule{&ImportTable, &Linkage, nullptr};
    return true;
}

void system_unload_module(LoadedModule* module) {
    *module = LoadedModule{};
}

// The linker's marks around the program's code, which holds the module in this build.
extern "C" char __executable_start[];
extern "C" char etext[];

void system_module_code_range(const LoadedModule*, uintptr_t* begin, uintptr_t* end) {
    system_program_code_range(begin, end);
}

void system_program_code_range(uintptr_t* begin, uintptr_t* end) {
    *begin = reinterpret_cast<uintptr_t>(__executable_start);
    *end = reinterpret_cast<uintptr_t>(etext);
}

void* system_create_peer_window(const char* class_name, PeerWindowProc proc, void* context) {
    return native_create_window(class_name, proc, context);
}

void system_destroy_peer_window(void* window) {
    native_destroy_window(window);
}

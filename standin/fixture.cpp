#include "standin/fixture.h"

Rig g_rig;

bool rig_load(const char* path) {
    // Any previous module is unloaded and the host and add-on reset, so each load starts fresh.
    rig_unload();
    host_reset();
    peer_stop();
    if (!system_load_module(&g_rig.module, path, g_rig.error, sizeof g_rig.error)) {
        return false;
    }
    g_rig.loaded = true;
    host_attach(g_rig.module.import_table);
    uintptr_t begin = 0;
    uintptr_t end = 0;
    system_module_code_range(&g_rig.module, &begin, &end);
    peer_set_code_range(begin, end);
    return true;
}

void rig_unload() {
    if (g_rig.loaded) {
        if (g_rig.initialised) {
            rig_deinit();
        }
        peer_stop();
        system_unload_module(&g_rig.module);
        g_rig.loaded = false;
    }
}

void rig_init() {
    // The module's entry points run with a HostCallMxcsr in scope, as a call from the host does.
    const HostCallMxcsr call;
    g_rig.module.linkage->init();
    g_rig.initialised = true;
}

void rig_deinit() {
    const HostCallMxcsr call;
    g_rig.module.linkage->deinit();
    g_rig.initialised = false;
}

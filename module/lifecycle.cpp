// The exported records, start-up and shut-down.
#include "fsuipc/link.h"
#include "module/call_out.h"
#include "module/exports.h"
#include "module/host_services.h"
#include "module/mxcsr_guard.h"
#include "module/start_state.h"

extern "C" {
ImportTableRecord ImportTable = {
    {panel_table_id, nullptr},
    {global_table_id, nullptr},
    {0, nullptr},
};

LinkageRecord Linkage = {
    0x13, &module_init, &module_deinit, 0, 0, 0x900, {&gauge_header, nullptr},
};
}

StartState g_start = start_state_at_load();

namespace {

// The request block: static, so that start-up allocates nothing and cannot fail. Held by
// StartState from module_init to module_deinit and lent to the link from open to close.
uint8_t request_storage[request_block_size];

} // namespace

void ES_STDCALL module_init() {
    const MxcsrGuard fp;
    // Wired already (no module_deinit since the last module_init): a second registration and a
    // second hook would leave the first hook installed for good. Inside module_deinit's own
    // calls out: what it takes back next would be this call's.
    if (g_start.wired != 0 || g_start.closing != 0) {
        return;
    }
    g_start.request_block = request_storage;
    g_start.wired = 1;
    // A module_deinit inside a registration has taken back what came before it: nothing more
    // is registered or hooked.
    const uint32_t life = g_start.life;
    add_periodic_callback(periodic_callback_id, &on_update);
    if (!same_life(life)) {
        return;
    }
    add_key_handler(&on_key_event, nullptr);
    if (!same_life(life)) {
        return;
    }
    g_start.hook_handle = plat_set_keyboard_hook(&keyboard_hook, plat_current_thread_id());
    const int32_t id = register_named_var(energr_name);
    if (same_life(life)) {
        g_start.energr_id = id;
    }
}

void ES_STDCALL module_deinit() {
    const MxcsrGuard fp;
    // The module's life ends here, before the first call out: a routine of this life that made
    // the call out inside which this runs returns at once, and the callbacks that the host or
    // Windows makes from inside the calls out below act as when the module is not initialised.
    ++g_start.life;
    g_start.wired = 0;
    ++g_start.closing;
    g_start.updating = 0;
    remove_periodic_callback(periodic_callback_id, &on_update);
    link_close();
    plat_unhook(g_start.hook_handle);
    g_start.hook_handle = nullptr;
    g_start.request_block = nullptr;
    remove_key_handler(&on_key_event, nullptr);
    // The link is closed: a later module_init connects afresh, with a fresh count of failures.
    g_start.connected = 0;
    g_start.connect_failures = 0;
    g_start.gave_up = 0;
    g_start.connect_check_word = 0;
    --g_start.closing;
}

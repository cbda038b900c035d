// The module's calls out to the host and to the add-on, as its routines make them.
//
// Inside any call out the host may end the module's life: the simulator, another gauge or a
// message handled while the add-on's window is sent 0x482 may call module_deinit (and perhaps
// module_init again) before the call returns. A routine that the host or Windows calls takes the
// module's `life` at its entry; each wrapper below makes one call out and answers whether the
// routine may go on. When it answers false, module_deinit ran inside the call: the routine
// returns at once, with no further call out and no change of StartState (but for putting back
// what it set for the call itself).
#pragma once

#include <cstdint>

#include "fsuipc/link.h"
#include "module/host_services.h"
#include "module/start_state.h"

// Whether the module's life is still the one whose value a routine took at its entry.
inline bool same_life(uint32_t life) {
    return g_start.life == life;
}

// refresh_var.
inline bool refresh_on(uint32_t life, SimVar* var) {
    refresh_var(var);
    return same_life(life);
}

// raise_key_event.
inline bool raise_on(uint32_t life, uint32_t event) {
    raise_key_event(event);
    return same_life(life);
}

// find_named_var; the identifier is stored only when the routine may go on.
inline bool find_named_on(uint32_t life, const char* name, int32_t* id) {
    const int32_t found = find_named_var(name);
    if (!same_life(life)) {
        return false;
    }
    *id = found;
    return true;
}

// set_named_var.
inline bool set_named_on(uint32_t life, int32_t id, double value) {
    set_named_var(id, value);
    return same_life(life);
}

// The exchange of what the link has queued, its result code in StartState.
inline bool exchange_on(uint32_t life) {
    link_exchange(&g_start.fsuipc_result);
    return same_life(life);
}

// link_open with the request block, its result code in StartState.
inline bool open_on(uint32_t life) {
    StartState& s = g_start;
    link_open(s.wanted_sim_code, &s.fsuipc_result, s.request_block, request_block_size);
    return same_life(life);
}

// The start sequencer: the periodic callback and the steps it runs.
#pragma once

#include <cstdint>

#include "module/host_services.h"
#include "module/start_state.h"
#include "platform/callconv.h"

// The periodic callback the host calls repeatedly; none of its arguments is read. It returns at
// once while the module is not initialised, and when called from inside a call out of an update
// that runs (the next call's time difference covers that call).
void ES_STDCALL on_update(uint32_t, uint32_t, uint32_t, uint32_t);

// Whether module_deinit ran inside the latest call out and so ended the update: the routine
// that made the call then returns at once, with no further call out and no change of
// StartState.
constexpr int32_t update_running = 1; // StartState's `updating` while on_update runs
inline bool update_ended() {
    return g_start.updating != update_running;
}

// refresh_var; answers false when the update ended inside it.
inline bool refresh_on(SimVar* var) {
    refresh_var(var);
    return !update_ended();
}

// One step of the start sequence: the engine choice and the current engine's phase.
void sequencer_step();

// running_sum: the four running values refreshed now and added from engine 1 to 4 (each step,
// and again in phase 3), in the default floating-point state. Answers false, with nothing
// stored, when the update ended inside a refresh. Stored, not returned: a returned double would
// pass through the x87 stack, whose control word is the host's.
bool refresh_running_sum();

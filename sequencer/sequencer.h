// The start sequencer: the periodic callback and the steps it runs.
#pragma once

#include <cstdint>

#include "platform/callconv.h"

// The periodic callback the host calls repeatedly; none of its arguments is read.
void ES_STDCALL on_update(uint32_t, uint32_t, uint32_t, uint32_t);

// One step of the start sequence: the engine choice and the current engine's phase.
void sequencer_step();

// running_sum: the four running values refreshed now and added from engine 1 to 4 (each step,
// and again in phase 3). Stored, not returned: a returned double would pass through the x87
// stack, whose control word is the host's.
void refresh_running_sum();

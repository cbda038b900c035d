// The start sequencer: the periodic callback and the steps it runs.
#pragma once

#include <cstdint>

#include "platform/callconv.h"

// The periodic callback the host calls repeatedly; none of its arguments is read.
void ES_STDCALL on_update(uint32_t, uint32_t, uint32_t, uint32_t);

// One step of the start sequence: the engine choice and the current engine's phase.
void sequencer_step();

// The sum of the four running values, refreshed now, added from engine 1 to 4 (each step,
// and again in phase 3).
double refreshed_running_sum();

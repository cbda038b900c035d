// The start sequencer: the periodic callback (on_update, declared beside module_init) and the
// steps it runs.
#pragma once

#include <cstdint>

// One step of the start sequence: the engine choice and the current engine's phase, with `dt`
// the simulator time since the last step. `life` is the one on_update took at its entry: the
// step returns at once when module_deinit runs inside one of its call outs.
void sequencer_step(uint32_t life, double dt);

// running_sum: the four running values refreshed now and added from engine 1 to 4 (each step,
// and again in phase 3), in the default floating-point state. Answers false, with nothing
// stored, when module_deinit ran inside a refresh. Stored, not returned: a returned double
// would pass through the x87 stack, whose control word is the host's.
bool refresh_running_sum(uint32_t life);

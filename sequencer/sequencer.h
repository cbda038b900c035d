// The start sequencer: the periodic callback and the steps it runs.
#pragma once

#include <cstdint>

#include "platform/callconv.h"

// The periodic callback the host calls repeatedly; none of its arguments is read.
void ES_STDCALL on_update(uint32_t, uint32_t, uint32_t, uint32_t);

// One step of the start sequence: the engine choice and the current engine's phase.
void sequencer_step();

// The phase steps of the current engine n (1..4).
void phase1_step(int n);
void phase2_step(int n);
void phase3_step(int n);

// The sum of the four running values, refreshed now, added from engine 1 to 4.
double refreshed_running_sum();

// Queues an 8-byte write of a speed value. A value that is not finite goes out as 0.0: the
// simulator is never handed an infinity or a NaN as an engine speed.
void write_speed(uint32_t offset, double value);

// spin_per_k[n] and spin_out[n] from spin[n].
void derive_speeds(int n);

// A double truncated toward zero, as the x86 conversion gives it: a NaN or a value outside the
// 32-bit range gives INT32_MIN.
int32_t truncate_to_int(double value);

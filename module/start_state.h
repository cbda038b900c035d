// StartState: the one module-wide record shared by the lifecycle, the start commands and the
// sequencer. One instance, static lifetime, set to its load values once; every routine that
// touches it runs on the simulator's thread, so it is read and written without locks.
#pragma once

#include <cstdint>

#include "module/catalogue.h"
#include "platform/platform.h"
constexpr uint32_t request_block_size = 1200;

struct StartState {
    // Sequence control
    int32_t phase[engine_slots]; // [0]: sequence active; [n]: engine n's phase 0..3
    int32_t current_engine;      // engine the sequencer works on; 0 until the first choice
    int32_t auto_armed;          // 1 while an automatic start is armed
    int32_t auto_start_latched;  // 1 from arming until switch_count matches the engine count
    int32_t engine_loop_index;   // arming loop's engine number; 1 outside the loop

    // Speed values of the engine being started
    double spin[engine_slots];       // [n]: starter-driven speed; [0]: phase 2's read-back scratch
    double spin_per_k[engine_slots]; // spin[n] / k_factor
    double spin_out[engine_slots];   // spin_per_k[n] / spin_ratio

    // Values read from FSUIPC and derived from them
    int32_t firing_word;         // 0x0894 family, low 16 bits only; nonzero: engine fires
    double k_factor;             // 0x2440
    uint16_t scaler_word;        // 0x08C8
    double scaler_quarter;       // scaler_word / 4
    double spin_ratio;           // scaler_quarter / k_factor
    uint16_t connect_check_word; // 0x0AEC, read at each connection attempt

    // Values summed from simulator variables
    double running_sum;   // sum of the four running values
    int32_t switch_count; // truncated sum of arm_check and the four switch values

    // Time and countdowns
    double sim_time;          // simulator seconds at the latest call
    double prev_sim_time;     // at the call before
    double time_delta;        // since the call before; never negative, always finite
    double step_dt;           // accumulated since the last step
    int32_t step_due;         // 1 when a step runs at this call
    double hold_timer;        // seconds in the hold stage of phase 1 (shared by all engines)
    int32_t phase2_countdown; // firing steps left in phase 2
    int32_t phase3_countdown; // running steps left in phase 3

    // Named variable
    int32_t energized; // 1 while EnergR is held at 1.0
    int32_t energr_id; // host id of EnergR, looked up again before each use

    // FSUIPC link and module
    uint8_t* request_block;   // 1200 static bytes, held while wired, lent to the link
    int32_t wanted_sim_code;  // 0: accept any simulator
    uint32_t fsuipc_result;   // result code of the latest link call
    int32_t connected;        // 1 once a connection attempt succeeded
    int32_t connect_failures; // failed attempts since the latest module_init
    int32_t gave_up;          // 1 after more than 5 failed attempts
    int32_t one_value;        // constant 1, the source of the 0x3590-family write
    HookHandle hook_handle;   // the WH_KEYBOARD hook, null when none is held

    // Start commands
    int32_t key_state;       // key-sequence state 0..5
    int32_t selected_engine; // engine of the latest accepted select event; 0 until one
    int32_t ctrl_down;       // 1 after a Ctrl key went down, 0 after it went up

    // Lifecycle
    int32_t wired;    // 1 from module_init to the top of module_deinit; a second module_init
                      // does nothing
    int32_t closing;  // module_deinit calls under way: a module_init made inside one does nothing
    int32_t updating; // 1 while on_update runs, against a periodic call made inside its calls out
    uint32_t life;    // module_deinit counts it up: a routine that finds another value after a
                      // call out than at its entry returns at once (module/call_out.h)
};

// The values at load: every field 0 except these three.
constexpr StartState start_state_at_load() {
    StartState s{};
    s.k_factor = 1.0;
    s.engine_loop_index = 1;
    s.one_value = 1;
    return s;
}

extern StartState g_start;

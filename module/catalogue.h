// Every simulator variable, named variable and key event the module uses.
#pragma once

#include <cstdint>

#include "module/host_interface.h"

// ---- Engines ----------------------------------------------------------------------------------
// Every per-engine table has one entry per engine slot, indexed by engine number (1..4); entry 0
// is never an engine and holds a value no engine has.

constexpr int engine_slots = 5;
constexpr int max_engine = 4;

template <typename T> struct PerEngine { T at[engine_slots]; };

// ---- Simulator variables: static records, token set at load, value 0.0 until refreshed -------
// Per-engine records are indexed by engine number; entry 0 holds token 0 and is never refreshed.

namespace token {
constexpr uint32_t sim_time = 0x25C;
constexpr uint32_t engine_count = 0x10B;
constexpr uint32_t arm_check = 0x16C;
constexpr PerEngine<uint32_t> engine_running{{0, 0x83, 0xA6, 0xC9, 0xEC}};
constexpr PerEngine<uint32_t> switch_value{{0, 0x236, 0x240, 0x24A, 0x254}};
constexpr PerEngine<uint32_t> firing_check{{0, 0x37B, 0x37C, 0x37D, 0x37E}};
} // namespace token

struct SimVars {
    SimVar sim_time_var;
    SimVar engine_count_var;
    SimVar arm_check_var;
    SimVar engine_running_var[engine_slots];
    SimVar switch_var[engine_slots];
    SimVar firing_check_var[engine_slots];
};

constexpr SimVar sim_var(uint32_t t) {
    return SimVar{t, 0, 0, 0.0, 0.0};
}

constexpr SimVars sim_vars_at_load() {
    SimVars v{};
    v.sim_time_var = sim_var(token::sim_time);
    v.engine_count_var = sim_var(token::engine_count);
    v.arm_check_var = sim_var(token::arm_check);
    for (int n = 0; n < engine_slots; ++n) {
        v.engine_running_var[n] = sim_var(token::engine_running.at[n]);
        v.switch_var[n] = sim_var(token::switch_value.at[n]);
        v.firing_check_var[n] = sim_var(token::firing_check.at[n]);
    }
    return v;
}

extern SimVars g_vars;

// ---- The named variable -----------------------------------------------------------------------

constexpr char energr_name[] = "EnergR";

// ---- Key events the module acts on ----------------------------------------------------------

namespace key {
constexpr uint32_t open_sequence = 0x10012;
constexpr uint32_t select_engine_1 = 0x10002; // engine n: 0x10002 + n - 1
constexpr uint32_t confirm = 0x10032;
constexpr uint32_t start_key = 0x10063;
constexpr uint32_t auto_start = 0x102B0;

// ---- Key events the module raises ----------------------------------------------------------
constexpr uint32_t replay_tail = 0x10062;   // twice at the end of the replay
constexpr uint32_t arm_check_low = 0x102C1; // arming, when arm_check is below 1.0
constexpr uint32_t arming = 0x101A4;        // every arming

constexpr uint32_t not_an_event = 0x10000; // entry 0 of every per-engine table
} // namespace key

using EngineEvents = PerEngine<uint32_t>;

constexpr EngineEvents engine_events(uint32_t engine1, uint32_t stride) {
    return EngineEvents{
        {key::not_an_event, engine1, engine1 + stride, engine1 + 2 * stride, engine1 + 3 * stride}};
}

constexpr EngineEvents hold_step_event = engine_events(0x10187, 6);
constexpr EngineEvents phase1_end_event = engine_events(0x101BF, 5);
constexpr EngineEvents phase23_step_event = engine_events(0x1024F, 2);
constexpr EngineEvents firing_check_event = engine_events(0x10324, 1);
constexpr EngineEvents phase3_entry_event = engine_events(0x1033B, 1);

static_assert(hold_step_event.at[4] == 0x10199, "hold_step_event");
static_assert(phase1_end_event.at[4] == 0x101CE, "phase1_end_event");
static_assert(phase23_step_event.at[4] == 0x10255, "phase23_step_event");
static_assert(firing_check_event.at[4] == 0x10327, "firing_check_event");
static_assert(phase3_entry_event.at[4] == 0x1033E, "phase3_entry_event");

// ---- FSUIPC offsets the sequencer reads and writes ---------------------------------------------
// Per-engine families are indexed by engine number; entry 0 holds 0xFFFF and is never used. (The
// link's own offsets, read and written when it opens, are the client's: fsuipc/link.h.)

constexpr uint32_t no_offset = 0xFFFF;

// A per-engine family: offset(n) = engine 1's offset + stride * (n - 1).
constexpr uint32_t family(uint32_t engine1, int32_t stride, int n) {
    return n < 1 ? no_offset
                 : static_cast<uint32_t>(static_cast<int32_t>(engine1) + stride * (n - 1));
}

using EngineOffsets = PerEngine<uint32_t>;

constexpr EngineOffsets make_family(uint32_t engine1, int32_t stride) {
    return EngineOffsets{{no_offset, family(engine1, stride, 1), family(engine1, stride, 2),
                          family(engine1, stride, 3), family(engine1, stride, 4)}};
}

// Per-engine families, named by engine 1's offset.
constexpr EngineOffsets firing_offset = make_family(0x0894, 0x98);      // R 2 bytes: firing_word
constexpr EngineOffsets spin_per_k_offset = make_family(0x2400, 0x100); // W 8: spin_per_k[n]
constexpr EngineOffsets spin_out_offset = make_family(0x2408, 0x100);   // W 8: spin_out[n]
constexpr EngineOffsets speed_offset = make_family(0x3B30, -0xC0); // W 8: spin[n]; R 8: spin[0]
constexpr EngineOffsets spin_out_b_offset = make_family(0x3B88, -0xC0); // W 8: spin_out[n]
constexpr EngineOffsets handover_offset = make_family(0x3590, 4);       // W 4: one_value

// Fixed offsets.
constexpr uint32_t connect_check_offset = 0x0AEC; // R 2: connect_check_word
constexpr uint32_t k_factor_offset = 0x2440;      // R 8: k_factor
constexpr uint32_t scaler_offset = 0x08C8;        // R 2: scaler_word

static_assert(firing_offset.at[4] == 0x0A5C, "0x0894 family");
static_assert(speed_offset.at[2] == 0x3A70 && speed_offset.at[4] == 0x38F0, "0x3B30 family");
static_assert(spin_out_b_offset.at[3] == 0x3A08, "0x3B88 family");
static_assert(spin_out_offset.at[3] == 0x2608 && spin_per_k_offset.at[4] == 0x2700, "0x2400s");
static_assert(handover_offset.at[3] == 0x3598, "0x3590 family");

// Every simulator variable, named variable and key event the module uses.
#pragma once

#include <cstdint>

#include "module/exports.h"
#include "module/host_interface.h"

// ---- Simulator variables: static records, token set at load, value 0.0 until refreshed -------
// Per-engine records are indexed by engine number; entry 0 holds token 0 and is never refreshed.

namespace token {
constexpr uint32_t sim_time = 0x25C;
constexpr uint32_t engine_count = 0x10B;
constexpr uint32_t arm_check = 0x16C;
constexpr uint32_t engine_running[5] = {0, 0x83, 0xA6, 0xC9, 0xEC};
constexpr uint32_t switch_value[5] = {0, 0x236, 0x240, 0x24A, 0x254};
constexpr uint32_t firing_check[5] = {0, 0x37B, 0x37C, 0x37D, 0x37E};
} // namespace token

struct SimVars {
    SimVar sim_time_var;
    SimVar engine_count_var;
    SimVar arm_check_var;
    SimVar engine_running_var[5];
    SimVar switch_var[5];
    SimVar firing_check_var[5];
};

constexpr SimVar sim_var(uint32_t t) {
    return SimVar{t, 0, 0, 0.0, 0.0};
}

constexpr SimVars sim_vars_at_load() {
    SimVars v{};
    v.sim_time_var = sim_var(token::sim_time);
    v.engine_count_var = sim_var(token::engine_count);
    v.arm_check_var = sim_var(token::arm_check);
    for (int n = 0; n < 5; ++n) {
        v.engine_running_var[n] = sim_var(token::engine_running[n]);
        v.switch_var[n] = sim_var(token::switch_value[n]);
        v.firing_check_var[n] = sim_var(token::firing_check[n]);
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

struct EngineEvents {
    uint32_t at[5];
};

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

// ---- The host services the catalogue is used through ------------------------------------------
// Inline: a step makes eleven refreshes, and each costs little more than the call to the host.

inline void refresh(SimVar* var) {
    service_at<RefreshVarFn>(panel_table(), panel_slot::refresh_var)(var);
}

// refresh_var, then the value.
inline double refreshed(SimVar* var) {
    refresh(var);
    return var->value;
}

// raise_key_event with data 0; the host's answer is ignored.
inline void raise_event(uint32_t event) {
    service_at<RaiseKeyEventFn>(panel_table(), panel_slot::raise_key_event)(event, 0);
}

void set_energr(double value); // find_named_var into energr_id, then set_named_var

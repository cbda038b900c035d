// The engine choice and the three phases of one engine's start.
#include <cmath>

#include "fsuipc/link.h"
#include "module/call_out.h"
#include "module/catalogue.h"
#include "module/mxcsr_guard.h"
#include "module/start_state.h"
#include "sequencer/sequencer.h"
#include "sequencer/write_sets.h"

namespace {

// Phase 1
constexpr double spin_up_limit_factor = 20.0;
constexpr double spin_up_rate_factor = 4.0;
constexpr double scaler_divisor = 4.0;
constexpr double hold_time = 3.5;
constexpr double speed_limit = 400.0;
constexpr double ramp_rate = 180.0; // per second, in the ramp stage and in phase 2
constexpr int32_t phase2_countdown_start = 30;
// Phases 2 and 3
constexpr double firing_check_limit = 1.0;
constexpr double running_value = 1.0;
constexpr int32_t phase3_countdown_start = 360;

uint32_t* result() {
    return &g_start.fsuipc_result;
}

// Every call out below is made through module/call_out.h with the life on_update took: when
// module_deinit ran inside it, the step returns at once. Every computation after a call out
// follows fp_default_again().

// EnergR to `value`: find_named_var into energr_id, then set_named_var.
bool set_energr(uint32_t life, double value) {
    StartState& s = g_start;
    return find_named_on(life, energr_name, &s.energr_id) && set_named_on(life, s.energr_id, value);
}

// Queues an 8-byte write of a speed value. A value that is not finite goes out as 0.0: the
// simulator is never handed an infinity or a NaN as an engine speed.
void write_speed(uint32_t offset, double value) {
    const double out = std::isfinite(value) ? value : 0.0;
    link_write(offset, sizeof out, &out, result());
}

// spin_per_k[n] and spin_out[n] from spin[n].
void derive_speeds(int n) {
    StartState& s = g_start;
    s.spin_per_k[n] = s.spin[n] / s.k_factor;
    s.spin_out[n] = s.spin_per_k[n] / s.spin_ratio;
}

// One exchange of an engine's write set, its records in the set's order. The set is a template
// argument, so that each set's records are laid out at compile time: a step queues up to five.
// Answers false when module_deinit ran inside the exchange.
template <const WriteSet& set> bool exchange_writes(uint32_t life, int n) {
    const double* const values[] = {g_start.spin, g_start.spin_per_k, g_start.spin_out};
    for (int i = 0; i < set.count; ++i) {
        const SpeedWrite& w = set.writes[i];
        write_speed(w.family->at[n], values[static_cast<int>(w.source)][n]);
    }
    if (set.handover) {
        link_write(handover_offset.at[n], sizeof g_start.one_value, &g_start.one_value, result());
    }
    return exchange_on(life);
}

void choose_engine() {
    StartState& s = g_start;
    const double count = g_vars.engine_count_var.value;
    if (s.phase[3] > 0 && count >= 3.0) {
        s.current_engine = 3;
    } else if (s.phase[4] > 0 && count == 4.0) {
        s.current_engine = 4;
    } else if (s.phase[2] > 0 && count >= 2.0) {
        s.current_engine = 2;
    } else if (s.phase[1] > 0) {
        s.current_engine = 1;
    }
}

void phase1_step(uint32_t life, int n, double dt) {
    StartState& s = g_start;
    link_read(firing_offset.at[n], 2, &s.firing_word, result());
    link_read(k_factor_offset, 8, &s.k_factor, result());
    link_read(scaler_offset, 2, &s.scaler_word, result());
    if (!exchange_on(life)) {
        return;
    }
    fp_default_again();

    s.scaler_quarter = s.scaler_word / scaler_divisor;
    s.spin_ratio = s.scaler_quarter / s.k_factor;
    if (s.energized == 0) {
        if (!set_energr(life, 1.0)) {
            return;
        }
        s.energized = 1;
        fp_default_again();
    }

    const bool firing = s.firing_word != 0;
    if (s.spin[n] < spin_up_limit_factor * s.k_factor && !firing) {
        s.hold_timer = 0.0;
        s.spin[n] = (spin_up_rate_factor * s.k_factor) * dt + s.spin[n];
        derive_speeds(n);
        exchange_writes<spin_up_writes>(life, n);
    } else if (s.spin[n] < speed_limit && !firing && s.hold_timer < hold_time) {
        s.hold_timer += dt;
        derive_speeds(n);
        if (exchange_writes<hold_writes>(life, n)) {
            raise_key_event(hold_step_event.at[n]);
        }
    } else if (s.spin[n] < speed_limit && !firing && s.hold_timer >= hold_time) {
        s.spin[n] = ramp_rate * dt + s.spin[n];
        derive_speeds(n);
        exchange_writes<ramp_writes>(life, n);
    } else {
        // Hand-over to phase 2: the speeds written are those the engine's earlier steps left.
        // The phase moves on before the exchange, so that an arming that comes inside it (the
        // engine back to phase 1) stands. Cut short by module_deinit, the hand-over is not made:
        // the engine goes back to phase 1, unless something inside set it otherwise, and a life
        // that follows hands it over again, its phase-1 end event with it.
        s.phase[n] = 2;
        s.phase2_countdown = phase2_countdown_start;
        if (!exchange_writes<handover_writes>(life, n)) {
            if (s.phase[n] == 2) {
                s.phase[n] = 1;
            }
            return;
        }
        raise_key_event(phase1_end_event.at[n]);
    }
}

void phase2_step(uint32_t life, int n, double dt) {
    StartState& s = g_start;
    link_read(firing_offset.at[n], 2, &s.firing_word, result());
    link_read(speed_offset.at[n], 8, &s.spin[0], result());
    if (!exchange_on(life)) {
        return;
    }
    fp_default_again();

    s.spin[n] = ramp_rate * dt + s.spin[n];
    derive_speeds(n);

    if (s.firing_word == 0) {
        if (exchange_writes<phase2_writes>(life, n)) {
            raise_key_event(phase23_step_event.at[n]);
        }
        return;
    }
    // The engine fires: write only while our speed exceeds what FSUIPC reports for it.
    if (s.spin[n] > s.spin[0] && !exchange_writes<phase2_firing_writes>(life, n)) {
        return;
    }
    SimVar& firing_check = g_vars.firing_check_var[n];
    if (!raise_on(life, phase23_step_event.at[n]) || !refresh_on(life, &firing_check)) {
        return;
    }
    fp_default_again();
    if (firing_check.value < firing_check_limit) {
        if (!raise_on(life, firing_check_event.at[n])) {
            return;
        }
        fp_default_again();
    }
    --s.phase2_countdown;
    if (s.phase2_countdown > 0) {
        return;
    }
    s.phase[n] = 3;
    s.phase3_countdown = phase3_countdown_start;
    if (s.auto_start_latched == 1 && g_vars.switch_var[n].value == 0.0) {
        raise_key_event(phase3_entry_event.at[n]);
    }
}

void phase3_step(uint32_t life, int n) {
    StartState& s = g_start;
    if (!refresh_running_sum(life)) {
        return;
    }
    if (s.energized == 1) {
        if (!set_energr(life, 0.0)) {
            return;
        }
        s.energized = 0;
    }
    if (!raise_on(life, phase23_step_event.at[n])) {
        return;
    }
    fp_default_again();
    if (g_vars.engine_running_var[n].value == running_value) {
        --s.phase3_countdown;
    }
    const bool all_running = s.running_sum == g_vars.engine_count_var.value;
    if (s.phase3_countdown <= 0 || all_running) {
        s.phase[n] = 0;
        s.hold_timer = 0.0;
    }
    if (all_running) {
        s.phase[0] = 0;
        s.auto_armed = 0;
    }
}

} // namespace

void sequencer_step(uint32_t life, double dt) {
    choose_engine();
    // Entry 0 of every table is not an engine: until some engine has qualified, nothing runs.
    const int n = g_start.current_engine;
    if (n < 1 || n > max_engine) {
        return;
    }
    switch (g_start.phase[n]) {
    case 1:
        phase1_step(life, n, dt);
        break;
    case 2:
        phase2_step(life, n, dt);
        break;
    case 3:
        phase3_step(life, n);
        break;
    default:
        break; // idle: no engine qualified, and the one last worked on is done
    }
}

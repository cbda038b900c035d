// The periodic callback: the FSUIPC connection, the pacing of steps to at most one per 1/36 s
// of simulator time, the running count, and the hand-over to the phases.
#include <emmintrin.h>

#include <cmath>

#include "fsuipc/link.h"
#include "module/call_out.h"
#include "module/catalogue.h"
#include "module/exports.h"
#include "module/mxcsr_guard.h"
#include "module/start_state.h"
#include "sequencer/sequencer.h"

namespace {

// A double truncated toward zero by the x86 conversion itself: a NaN or a value outside the
// 32-bit range gives INT32_MIN.
int32_t truncate_to_int(double value) {
    return _mm_cvttsd_si32(_mm_set_sd(value));
}

constexpr double step_threshold = 1.0 / 36.0; // 0.027777777777777776
constexpr int32_t failure_limit = 5;

static_assert(step_threshold == 0.027777777777777776, "the step threshold is the double 1/36");
static_assert(max_engine == 4, "the refreshes of a step name the four engines one by one");

// One connection attempt: open, then the 0x0AEC check whatever open answered. Answers false when
// module_deinit ran inside it; an attempt so cut short counts no failure.
bool connection_attempt(uint32_t life) {
    StartState& s = g_start;
    if (!open_on(life)) {
        return false;
    }
    if (s.fsuipc_result == LINK_OK) {
        s.connected = 1;
    }
    link_read(connect_check_offset, 2, &s.connect_check_word, &s.fsuipc_result);
    if (!exchange_on(life)) {
        return false;
    }
    if (s.connect_check_word == 0) {
        // Closed again, so that the next attempt opens afresh instead of finding it open.
        link_close();
        s.connected = 0;
        ++s.connect_failures;
        if (s.connect_failures > failure_limit) {
            s.gave_up = 1;
        }
    }
    return true;
}

// Adds the simulator time since the previous call, refreshed just before; answers whether a
// step is due.
bool keep_time() {
    StartState& s = g_start;
    s.prev_sim_time = s.sim_time;
    s.sim_time = g_vars.sim_time_var.value;
    s.time_delta = s.sim_time - s.prev_sim_time;
    // Time going back adds nothing; nor does a NaN or infinite time, which would otherwise
    // leave step_dt NaN for good and stop the sequencer.
    if (s.time_delta < 0.0 || !std::isfinite(s.time_delta)) {
        s.time_delta = 0.0;
    }
    s.step_dt += s.time_delta;
    s.step_due = s.step_dt >= step_threshold ? 1 : 0;
    return s.step_due == 1;
}

// From the values refreshed in this step; `count` is the engine count of the previous step.
void update_switch_count(double count) {
    StartState& s = g_start;
    const double a = g_vars.arm_check_var.value;
    double sum = a;
    for (int n = 1; n <= max_engine; ++n) {
        sum += g_vars.switch_var[n].value;
    }
    s.switch_count = truncate_to_int(sum);
    const int64_t switches = int64_t{s.switch_count} - truncate_to_int(a);
    if (switches == truncate_to_int(count)) {
        s.auto_start_latched = 0;
    }
}

// The whole call but the entry's checks: returns at once when module_deinit ran inside a call
// out. Every computation follows the latest run of call outs and a return to the default
// floating-point state.
void update(uint32_t life) {
    StartState& s = g_start;
    if (s.connected == 0 && s.gave_up == 0 && !connection_attempt(life)) {
        return;
    }
    if (!refresh_on(life, &g_vars.sim_time_var)) {
        return;
    }
    fp_default_again();
    if (!keep_time()) {
        return;
    }
    // The step takes its interval before any call out of its own: a step that module_deinit
    // cuts short leaves no time behind for the next life's first step.
    const double dt = s.step_dt;
    s.step_dt = 0.0;
    // The ten refreshes first, in their order, then the sums. The switch count's test takes the
    // engine count of the previous step, kept before the refresh.
    SimVars& v = g_vars;
    if (!refresh_on(life, &v.arm_check_var) || !refresh_on(life, &v.switch_var[1]) ||
        !refresh_on(life, &v.switch_var[2]) || !refresh_on(life, &v.switch_var[3]) ||
        !refresh_on(life, &v.switch_var[4])) {
        return;
    }
    const double previous_count = v.engine_count_var.value;
    if (!refresh_on(life, &v.engine_count_var) || !refresh_running_sum(life)) {
        return;
    }
    update_switch_count(previous_count); // in the default state refresh_running_sum set
    if (s.phase[0] == 1 && s.auto_armed == 1 && s.connected == 1) {
        sequencer_step(life, dt);
    }
}

} // namespace

bool refresh_running_sum(uint32_t life) {
    SimVar* const running = g_vars.engine_running_var;
    if (!refresh_on(life, &running[1]) || !refresh_on(life, &running[2]) ||
        !refresh_on(life, &running[3]) || !refresh_on(life, &running[4])) {
        return false;
    }
    fp_default_again();
    double sum = g_vars.engine_running_var[1].value;
    for (int n = 2; n <= max_engine; ++n) {
        sum += g_vars.engine_running_var[n].value;
    }
    g_start.running_sum = sum;
    return true;
}

// `updating` guards against a periodic call made from inside one of the update's own call outs;
// module_deinit clears it, so that a module initialised again inside such a call out can update.
void ES_STDCALL on_update(uint32_t, uint32_t, uint32_t, uint32_t) {
    StartState& s = g_start;
    if (s.wired == 0 || s.updating != 0) {
        return;
    }
    const MxcsrGuard fp;
    s.updating = 1;
    update(s.life);
    s.updating = 0;
}

// The periodic callback: the FSUIPC connection, the pacing of steps to at most one per 1/36 s
// of simulator time, the running count, and the hand-over to the phases.
#include <cmath>
#include <limits>

#include "fsuipc/link.h"
#include "module/catalogue.h"
#include "module/host_services.h"
#include "module/mxcsr_guard.h"
#include "module/start_state.h"
#include "sequencer/sequencer.h"

namespace {

// A double truncated toward zero, as the x86 conversion gives it: a NaN or a value outside the
// 32-bit range gives INT32_MIN.
int32_t truncate_to_int(double value) {
    if (!(value > -2147483649.0 && value < 2147483648.0)) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

constexpr double step_threshold = 1.0 / 36.0; // 0.027777777777777776
constexpr int32_t failure_limit = 5;

static_assert(step_threshold == 0.027777777777777776, "the step threshold is the double 1/36");

// One connection attempt: open, then the 0x0AEC check whatever open answered.
void connection_attempt() {
    StartState& s = g_start;
    link_open(s.wanted_sim_code, &s.fsuipc_result, s.request_block, request_block_size);
    if (s.fsuipc_result == LINK_OK) {
        s.connected = 1;
    }
    link_read(connect_check_offset, 2, &s.connect_check_word, &s.fsuipc_result);
    link_exchange(&s.fsuipc_result);
    if (s.connect_check_word == 0) {
        // Closed again, so that the next attempt opens afresh instead of finding it open.
        link_close();
        s.connected = 0;
        ++s.connect_failures;
        if (s.connect_failures > failure_limit) {
            s.gave_up = 1;
        }
    }
}

// Adds the simulator time since the previous call; answers whether a step is due.
bool keep_time() {
    StartState& s = g_start;
    s.prev_sim_time = s.sim_time;
    s.sim_time = refreshed(&g_vars.sim_time_var);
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

void update_switch_count() {
    StartState& s = g_start;
    const double a = refreshed(&g_vars.arm_check_var);
    double sum = a;
    for (int n = 1; n <= max_engine; ++n) {
        sum += refreshed(&g_vars.switch_var[n]);
    }
    s.switch_count = truncate_to_int(sum);
    // The engine count here is the one of the previous step: it is refreshed just after.
    const int64_t switches = int64_t{s.switch_count} - truncate_to_int(a);
    if (switches == truncate_to_int(g_vars.engine_count_var.value)) {
        s.auto_start_latched = 0;
    }
}

} // namespace

void refresh_running_sum() {
    double sum = refreshed(&g_vars.engine_running_var[1]);
    for (int n = 2; n <= max_engine; ++n) {
        sum += refreshed(&g_vars.engine_running_var[n]);
    }
    g_start.running_sum = sum;
}

void ES_STDCALL on_update(uint32_t, uint32_t, uint32_t, uint32_t) {
    const MxcsrGuard fp;
    StartState& s = g_start;
    if (s.connected == 0 && s.gave_up == 0) {
        connection_attempt();
    }
    if (!keep_time()) {
        return;
    }
    update_switch_count();
    refresh_var(&g_vars.engine_count_var);
    refresh_running_sum();
    if (s.phase[0] == 1 && s.auto_armed == 1 && s.connected == 1) {
        sequencer_step();
    }
    s.step_dt = 0.0;
}

// arm_auto_start: the one routine behind 0x102B0 and Ctrl+E. It raises its two key events
// before it changes any field, then only sets fields; the sequencer acts on them at its next
// step. A key event that the host hands back inside raise_key_event is not one the handler
// acts on, so a nested call changes nothing here; a module_deinit inside one ends the routine.
#include "commands/commands.h"
#include "module/call_out.h"
#include "module/catalogue.h"
#include "module/mxcsr_guard.h"
#include "module/start_state.h"

void arm_auto_start() {
    StartState& s = g_start;
    const uint32_t life = s.life;
    if (!refresh_on(life, &g_vars.arm_check_var)) {
        return;
    }
    fp_default_again();
    if (g_vars.arm_check_var.value < 1.0 && !raise_on(life, key::arm_check_low)) {
        return;
    }
    if (!raise_on(life, key::arming)) {
        return;
    }
    fp_default_again(); // the loop compares doubles
    s.engine_loop_index = 1;
    s.auto_start_latched = 1;
    // Engines 1 up to the engine count (a NaN count examines none), never past engine 4.
    const double count = g_vars.engine_count_var.value;
    while (static_cast<double>(s.engine_loop_index) <= count && s.engine_loop_index <= max_engine) {
        const int n = s.engine_loop_index;
        if (g_vars.engine_running_var[n].value == 0.0) {
            s.phase[0] = 1;
            s.auto_armed = 1;
            s.phase[n] = 1;
            s.spin[n] = 0.0;
        } else {
            s.phase[n] = 0; // running, or a NaN running value
        }
        ++s.engine_loop_index;
    }
    s.engine_loop_index = 1;
}

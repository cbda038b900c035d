// on_key_event: the refreshes made at every call, the gate, and the key-sequence state machine
// of engine selection and confirmation, with its replay and the disarming second start key.
#include "commands/commands.h"
#include "module/call_out.h"
#include "module/catalogue.h"
#include "module/exports.h"
#include "module/mxcsr_guard.h"
#include "module/start_state.h"

namespace {

enum KeyState : int32_t {
    key_initial = 0,
    key_opened = 1,   // 0x10012 seen
    key_selected = 2, // an engine that was not running selected in state 1
    key_replayed = 3, // selection confirmed and replayed
    key_started = 4,  // first start key
    key_disarmed = 5, // second start key: the automatic sequencer was disarmed
};

bool gate_open() {
    const StartState& s = g_start;
    return g_vars.engine_count_var.value > s.running_sum && s.gave_up == 0;
}

// The confirmed selection, replayed to the simulator. key_state is already 3, so the replayed
// events change nothing if the host hands them straight back to the handler. Ends at once when
// module_deinit runs inside one of them.
void replay(uint32_t life, int n) {
    if (n < 1 || n > max_engine) {
        return;
    }
    const uint32_t events[] = {key::open_sequence,
                               key::select_engine_1 + static_cast<uint32_t>(n - 1), key::confirm,
                               key::replay_tail, key::replay_tail};
    for (uint32_t event : events) {
        if (!raise_on(life, event)) {
            return;
        }
    }
}

void select_engine(int n) {
    StartState& s = g_start;
    if (s.key_state != key_opened) {
        s.selected_engine = n;
    } else if (g_vars.engine_running_var[n].value == 0.0) {
        s.selected_engine = n;
        s.key_state = key_selected;
    }
}

void start_key() {
    StartState& s = g_start;
    if (s.key_state < key_started) {
        s.key_state = key_started;
    } else if (s.key_state == key_started) {
        s.auto_armed = 0;
        s.hold_timer = 0.0;
        s.key_state = key_disarmed;
    }
}

} // namespace

bool ES_STDCALL on_key_event(uint32_t event, uint32_t, void*) {
    StartState& s = g_start;
    if (s.wired == 0) {
        return false;
    }
    const MxcsrGuard fp;
    const uint32_t life = s.life;
    for (int n = 1; n <= max_engine; ++n) {
        if (!refresh_on(life, &g_vars.engine_running_var[n])) {
            return false;
        }
    }
    if (!find_named_on(life, energr_name, &s.energr_id)) {
        return false;
    }
    fp_default_again();
    if (!gate_open()) {
        return false;
    }
    if (event == key::open_sequence) {
        if (s.key_state != key_replayed) {
            s.key_state = key_opened;
        }
    } else if (event >= key::select_engine_1 && event < key::select_engine_1 + max_engine) {
        select_engine(static_cast<int>(event - key::select_engine_1) + 1);
    } else if (event == key::confirm) {
        if (s.key_state != key_replayed) {
            s.key_state = key_replayed;
            replay(life, s.selected_engine);
        }
    } else if (event == key::start_key) {
        start_key();
    } else if (event == key::auto_start) {
        arm_auto_start();
    }
    return false;
}

// The start commands: the simulator's key events, the Ctrl+E keyboard hook, and the arming
// routine behind both.
#pragma once

#include <cstdint>

#include "module/start_state.h"
#include "platform/callconv.h"

// The key event handler; only the event number is read. Answers false on every path, at once
// while the module is not initialised.
bool ES_STDCALL on_key_event(uint32_t event, uint32_t data, void* user_data);

// The WH_KEYBOARD hook procedure: Ctrl+E arms an automatic start and is swallowed. While the
// module is not initialised every key passes on untouched.
intptr_t ES_STDCALL keyboard_hook(int32_t code, uintptr_t wparam, intptr_t lparam);

// Marks every engine within the engine count that does not run for phase 1, and arms. Returns at
// once, changing nothing more, when module_deinit runs inside one of its call outs.
void arm_auto_start();

// Whether the module's life is still the one whose `life` value a routine took at its entry:
// after a call out inside which module_deinit ran, it is not, and the routine returns at once.
inline bool same_life(uint32_t life) {
    return g_start.life == life;
}

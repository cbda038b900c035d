// The start commands: the simulator's key events, the Ctrl+E keyboard hook, and the arming
// routine behind both.
#pragma once

#include <cstdint>

#include "platform/callconv.h"

// The key event handler; only the event number is read. Answers false on every path.
bool ES_STDCALL on_key_event(uint32_t event, uint32_t data, void* user_data);

// The WH_KEYBOARD hook procedure: Ctrl+E arms an automatic start and is swallowed.
intptr_t ES_STDCALL keyboard_hook(int32_t code, uintptr_t wparam, intptr_t lparam);

// Marks every engine within the engine count that does not run for phase 1, and arms.
void arm_auto_start();

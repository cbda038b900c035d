// Keystrokes handed straight to the module's keyboard hook procedure, as the program that
// loaded the module may do: nothing is typed, so no other program's window can receive them.
// Under Windows the bench takes the procedure when the module installs its hook (it watches the
// module's SetWindowsHookExA); the native build's stand-in keeps every installed hook anyway.
#pragma once

#include <cstdint>

#include "standin/system.h"

// Starts watching the module just loaded, before module_init installs its hook.
void hook_keys_watch(const LoadedModule* module);
// Whether a keyboard hook procedure of the module is installed now and can take keystrokes.
bool hook_keys_ready();
// Hands one keystroke (key down or up) to the procedure, as Windows would for a keystroke taken
// from the thread's queue. Answers true when the procedure passed it on, false when it
// swallowed it.
bool hook_key(uint8_t vk, bool down);

// The start commands: the simulator's key events (on_key_event), the Ctrl+E keyboard hook
// (keyboard_hook), both declared beside module_init, and the arming routine behind both.
#pragma once

// Marks every engine within the engine count that does not run for phase 1, and arms. Returns at
// once, changing nothing more, when module_deinit runs inside one of its call outs.
void arm_auto_start();

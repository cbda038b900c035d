// engine_setup remove on one panel folder: every line of ours taken out, and the module by its
// owner (aircraft/module_owner.h): engine_setup's deleted, or the user's it replaced put
// back; the user's, or one whose owner cannot be told, left unless --remove-any-module takes it
// out with a copy kept.
#pragma once

#include "setup/commands/command_place.h"

void remove_panel(const Place& place);

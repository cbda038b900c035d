// engine_setup install on one panel folder: our gauge line added to the window asked for (or
// found there already), the module copied in beside it, another engine_start.gau kept first, and
// never an older module over a newer one unless the user says so.
#pragma once

#include "setup/commands/command_place.h"

void install_panel(const Place& place);

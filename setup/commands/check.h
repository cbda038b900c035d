// engine_setup check: the model of a panel folder (setup/model.h, gathered without changing
// anything) said a line each, with the verdict.
#pragma once

#include <string>

#include "aircraft/model.h"
#include "setup/setup_options.h"

// Says `facts`, a line each, the verdict last; notes in `findings` whether our line is there.
// Returns setup_done when the simulator will load the gauge and FSUIPC is there.
int word_check(const CheckFacts& facts, SetupFindings* findings, std::string* out);

// Both, for one panel.
int check_panel(const SetupOptions& options, const PanelChoice& choice, const PanelTarget& target,
                SetupFindings* findings, std::string* out);

// engine_setup check: the model of a panel folder (setup/model.h, gathered without changing
// anything) said a line each, with the verdict.
#pragma once

#include <string>

#include "setup/reading/model.h"

// Says `facts`, a line each, the verdict last; notes in `findings` whether our line is there.
// Returns setup_done when the simulator will load the gauge and FSUIPC is there.
int word_check(const CheckFacts& facts, SetupFindings* findings, std::string* out);

// Both, for one panel.
int check_panel(const SetupOptions& options, const PanelChoice& choice, const PanelTarget& target,
                SetupFindings* findings, std::string* out);

// Check on an aircraft with no panel folder chosen: its engines (where aircraft.cfg is there), and
// the verdict: not ready, for what install can never put right first. Returns setup_not_done.
int word_unchosen(const AircraftFiles& files, std::string* out);

// engine_setup check: the model of a panel folder (setup/model.h, gathered without changing
// anything) said a line each, with the verdict.
#pragma once

#include <functional>
#include <string>

#include "aircraft/model.h"
#include "setup/setup_options.h"

// Says `facts`, a line each, the verdict last; notes in `findings` whether our line is there.
// Returns setup_done when the simulator will load the gauge and FSUIPC is there.
int word_check(const CheckFacts& facts, SetupFindings* findings, std::string* out);

// check's exit code for `facts`: setup_done when the simulator will load the gauge and FSUIPC
// is there.
int check_code(const CheckFacts& facts);

// Check on an aircraft with no panel folder chosen: its engines (where aircraft.cfg is there), and
// the verdict: not ready, for what install can never put right first. Returns setup_not_done.
int word_unchosen(const AircraftFiles& files, std::string* out);

// The aircraft's engines, where it states them, and the order Ctrl+E starts them in: "2 piston
// engines: Ctrl+E starts engine 2, then engine 1 ([GeneralEngineData], line 4 of ...)".
// `show` gives a path as the face shows it.
using ShowPath = std::function<std::string(const FilePath&)>;
std::string engines_words(const AircraftFiles& files, const ShowPath& show);

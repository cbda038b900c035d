// The user's aircraft on the bench (--aircraft): the engine_start.gau the simulator would load for
// it and its engines, read by the model engine_setup check judges by (aircraft/model.h), so that
// both programs give one verdict.
#pragma once

#include <string>

#include "bench/records.h"

struct AircraftAsk {
    std::string place;     // --aircraft: an aircraft folder, a panel folder or a panel.cfg (UTF-8)
    std::string panel;     // --panel: one of the panel folders its variations use
    std::string simulator; // --simulator: the simulator's folder, for an aircraft kept outside it
    std::string gau;       // --gau: run this module instead of the aircraft's
};

// Reads the aircraft and sets `options` to fly it: the module, the engines, the names. Answers -1
// to go on, with the lines to print before the run in `said`; otherwise the exit code, with why in
// `said`: 1 when the simulator would not load the gauge there or the gauge cannot start the
// aircraft's engines (in engine_setup check's words, with the command that mends it), 2 when the
// place names no panel to fly.
int fly_aircraft(const AircraftAsk& ask, ScenarioOptions* options, std::string* said);

// Whether the command line is a path alone, as Explorer gives it to a program something was
// dropped on: one argument, an existing folder or file, not an option.
bool dropped_on(int argc, const char* const* argv);

// A panel folder as the double click's offer says it, from the model (gather_check): installed or
// not, ready or what keeps it from being (check's verdict), and the engine_start.gau there beside
// the one to install, with both versions.
#pragma once

#include <string>
#include <vector>

#include "setup/faces/dialog_words.h"
#include "aircraft/model.h"

struct PanelState {
    bool installed = false;    // a gauge line of ours
    bool other_module = false; // an engine_start.gau that is the module, not the one to install
    bool newer = false;        // and newer than that one
    std::string said;          // a line each, each ending in "\n"
};
PanelState panel_state(const CheckFacts& facts, const DialogPlace& place);

// What stands between the gauge and Ctrl+E, as check's verdict says it, a line each; FSUIPC's
// absence among them.
std::vector<std::string> not_ready(const CheckFacts& facts);

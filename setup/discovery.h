// Where things are: the panel.cfg files a place means (an aircraft folder, one of its panel
// folders, or a panel.cfg), the simulator's folder above an aircraft, the FSUIPC module and the
// .gau the simulator will load.
#pragma once

#include "setup/folder_names.h"

#include <string>
#include <vector>

struct PanelTarget {
    SetupPath folder; // the panel folder
    SetupPath cfg;    // its panel.cfg, named as it is on the disk
};

struct PanelChoice {
    SetupPath aircraft;               // the aircraft folder
    std::vector<PanelTarget> targets; // what to work on; empty when nothing was chosen
    std::vector<std::string> lines;   // what was found, for the output (when nothing was chosen:
                                      // why, and what to do)
};

// The panels that `place` means. `panel` ("panel.2d" or "2d") picks one of an aircraft's panel
// folders, `all` takes every one its variations use; otherwise an aircraft whose variations use
// several panels gets none chosen, and the lines name them.
PanelChoice choose_panels(const SetupPath& place, const std::string& panel, bool all);

// The simulator's folder: the first folder from the aircraft folder up that holds a Modules
// folder; empty if none does.
SetupPath find_simulator(const SetupPath& aircraft);

// The FSUIPC modules (FSUIPC*.dll, any case) in the simulator's Modules folder.
std::vector<SetupPath> find_fsuipc(const SetupPath& simulator);

// The panel an alias= names ("Other Plane\panel", from the aircraft folders' folder): its folder
// and panel.cfg, matched in any case; `cfg` is empty when that folder holds no panel.cfg (and
// `folder` is then the one looked in).
PanelTarget find_alias_panel(const SetupPath& aircraft, const std::string& alias);

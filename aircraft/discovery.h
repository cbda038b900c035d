// Where things are: the panel.cfg files a place means (an aircraft folder, one of its panel
// folders, or a panel.cfg), the simulator's folder above an aircraft, the FSUIPC module and the
// .gau the simulator will load.
#pragma once

#include "aircraft/aircraft.h"
#include "aircraft/folder_names.h"
#include "aircraft/planned_files.h"

#include <string>
#include <vector>

struct PanelTarget {
    FilePath folder; // the panel folder
    FilePath cfg;    // its panel.cfg, named as it is on the disk
};

struct PanelChoice {
    FilePath aircraft;                // the aircraft folder
    std::vector<PanelTarget> targets; // what to work on; empty when nothing was chosen
    std::vector<std::string> lines;   // what was found, for the output (when nothing was chosen:
                                      // why, and what to do)
};

// The panels that `place` means. `panel` ("panel.2d" or "2d") picks one of an aircraft's panel
// folders, `all` takes every one its variations use; otherwise an aircraft whose variations use
// several panels gets none chosen, and the lines name them.
PanelChoice choose_panels(const FilePath& place, const std::string& panel, bool all);

// The simulator's folder: the first folder from the aircraft folder up that holds a Modules
// folder; empty if none does.
FilePath find_simulator(const FilePath& aircraft);

// The FSUIPC modules (FSUIPC*.dll, any case) in the simulator's Modules folder.
std::vector<FilePath> find_fsuipc(const FilePath& simulator);

// The panel an alias= names ("Other Plane\panel", from the aircraft folders' folder): its folder
// and panel.cfg, matched in any case; `cfg` is empty when that folder holds no panel.cfg (and
// `folder` is then the one looked in).
PanelTarget find_alias_panel(const FilePath& aircraft, const std::string& alias);

// What an aircraft's files say of it (as `planned` leaves them): its variations, from
// aircraft.cfg, and its engines, from aircraft.cfg's [GeneralEngineData], else engines.cfg's.
struct AircraftFiles {
    FilePath cfg;        // aircraft.cfg; empty when the aircraft folder holds none
    std::string problem; // why aircraft.cfg cannot be read; empty when it was (or is not there)
    std::vector<Variation> variations;
    FilePath engines_cfg;       // the file that states the engines; empty when none does
    std::string engines_unread; // why engines.cfg cannot be read, when it is there
    EngineData engines;
};
AircraftFiles read_aircraft(const FilePath& aircraft, const PlannedFiles& planned = {});

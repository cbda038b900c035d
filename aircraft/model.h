// The model of what the simulator does with an aircraft, computed from the files' bytes alone
// (as a planned change would leave them, or as they are): the aircraft's variations and whether
// the panel folder is one they use, the panel the simulator loads (through alias=), our gauge
// line in it and whether the simulator reads it, the engine_start.gau it finds and whether that
// is the module, the aircraft's engines, and the simulator's folder. check words it; install and
// remove judge their plans with it.
#pragma once

#include <string>
#include <vector>

#include "aircraft/command_reads.h"
#include "aircraft/discovery.h"
#include "aircraft/module_owner.h"
#include "aircraft/planned_files.h"

// A panel.cfg as check read it.
struct CheckedPanel {
    PanelTarget where;        // its cfg is empty when the folder holds no panel.cfg
    bool read = false;        // read as a panel.cfg's text
    std::string problem;      // when not: why, as said
    std::string alias;        // its [fltsim] alias=: it borrows another aircraft's panel
    bool ours_unread = false; // not read, but our gauge line is in it (a UTF-16 panel.cfg)
};

// Our gauge line in the panel the simulator loads.
enum class GaugeLine {
    none,      // not there
    html_only, // the panel holds only htmlgaugeNN lines: made for a simulator that loads no .gau
    read,      // there, and the simulator reads it
    not_read,  // there, but the simulator will not read it
};

struct GaugeLineFacts {
    GaugeLine state = GaugeLine::none;
    std::string where;  // read, not_read: the line, its section, line number and file
    std::string unread; // not_read: why the simulator will not read it
};

// engine_start.gau where the simulator looks for it: the panel folder, then its Gauges folder.
enum class ModuleFound { nowhere, unreadable, read };

// The module read, compared with the one to install.
enum class Shipped {
    missing, // there is none to compare it with
    same,    // the same bytes
    other,
};

struct ModuleFacts {
    ModuleFound found = ModuleFound::nowhere;
    FilePath path;          // unreadable, read: where it is
    std::string problem;    // unreadable: why
    std::string not_module; // read: why it is not engine_start.gau; empty when it is
    std::string version;    // read: from its version resource; empty when it carries none
    Shipped shipped = Shipped::missing;
    FilePath shipped_path; // read: the one to install (--gau's, or the one beside engine_setup)
    Ownership owner;       // read, in the panel folder: whose it is (in Gauges: cannot_tell)
};

struct SimulatorFacts {
    FilePath folder;              // empty when not found
    std::string missing;          // then: why
    FilePath gauges;              // its Gauges folder; empty when it has none
    FilePath modules;             // its Modules folder
    std::vector<FilePath> fsuipc; // the FSUIPC modules in it
};

// The aircraft the panel folder asked about belongs to.
struct AircraftFacts {
    FilePath folder;
    AircraftFiles files;
    std::vector<std::string> used; // the panel folders its variations use
    bool folder_used = true;       // the asked panel folder is one of them (and when aircraft.cfg
                                   // is not there or cannot be read, so cannot say)
};

// How the panel the simulator loads stands on the disk: a change to a panel.cfg or folder
// reached by other names too either changes it for them as well or breaks the sharing.
struct LinkFacts {
    bool cfg_link = false;    // panel.cfg is a symbolic link (a reparse point) to another file
    unsigned cfg_names = 1;   // the names of the file panel.cfg reaches (hard links)
    bool folder_link = false; // the panel folder is a symbolic link or junction
};

// What check found. Gathering stops where the wording stops: at a panel.cfg that cannot be
// read, and at an alias whose panel is not there, cannot be read or borrows another. The rest is
// of the panel the simulator loads: the one asked about, or the one its alias names.
struct CheckFacts {
    AircraftFacts aircraft;
    CheckedPanel asked;
    CheckedPanel aliased; // when asked.alias is set
    LinkFacts links;
    GaugeLineFacts line;
    ModuleFacts module;
    SimulatorFacts simulator;
};

// What keeps engine_start from starting the engines `engines` states, in a pilot's words; empty
// when they are 1 to 4 piston engines, or the aircraft does not say.
std::string engines_problem(const EngineData& engines);

// Finds out what check says of the panel `target` of `choice`, on the files as `planned` leaves
// them (a change judged before it is made; empty: as they are); changes nothing.
CheckFacts gather_check(const AircraftPlaces& options, const PanelChoice& choice,
                        const PanelTarget& target, const PlannedFiles& planned = {});

// The first thing that keeps the simulator from loading our gauge, or the gauge from starting
// the aircraft's engines, as check's verdict says it; empty when neither does. FSUIPC's absence
// does not count: the gauge loads without it.
std::string load_problem(const CheckFacts& facts);

// Whether the simulator will load our gauge and it can start the aircraft's engines (FSUIPC or
// not): what install promises.
bool gauge_will_load(const CheckFacts& facts);

// Whether nothing of ours is left: no gauge line of ours in the panel the simulator loads, read
// or not, and no engine_start.gau in its panel folder that engine_setup put there (by its
// record). What remove promises.
bool nothing_of_ours(const CheckFacts& facts);

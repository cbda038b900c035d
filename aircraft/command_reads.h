// What engine_setup's commands read (a panel.cfg, a module file, the simulator's folder, the
// module shipped beside the program) and what they judge of it as the simulator would (our gauge
// line, and why the simulator would not read it). Install, remove and check all stand on these.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "aircraft/discovery.h"
#include "aircraft/folder_names.h"
#include "aircraft/panel_text.h"
#include "aircraft/planned_files.h"

// Where the reading looks besides the aircraft's own folders, as a program's command line names
// them (UTF-8; empty: where the simulator's own layout says).
struct AircraftPlaces {
    std::string simulator; // the simulator's folder, for an aircraft kept outside it
    std::string gau;       // the engine_start.gau to compare the one found with
};

inline constexpr std::size_t gau_max_bytes = 16u << 20;
inline constexpr std::string_view module_name = "engine_start.gau";

// "[name]"
std::string in_section(const std::string& section);

// A panel.cfg read for a command: its bytes and their lines. Stays where it is made (the text
// points into the bytes).
struct LoadedPanel {
    std::string bytes;
    PanelText text;
    std::string alias;   // [fltsim] alias=: the panel is another aircraft's
    std::string problem; // when it cannot be read as a panel.cfg: why, after the file's name
                         // ("is larger than 4 MiB: ..."); empty for a file that cannot be read
                         // at all (then `why` says it whole)
};

// Reads the panel.cfg of `target` (as `planned` leaves it); false, with the line that says why,
// when it cannot be read or is not a panel.cfg's text.
bool load_panel(const PanelTarget& target, LoadedPanel* panel, std::string* why,
                const PlannedFiles& planned = {});

// A module file (as `planned` leaves it): read whole, or why not (in use, denied, too large).
bool read_module(const FilePath& path, std::string* bytes, std::string* error,
                 const PlannedFiles& planned = {});

// The simulator's folder: --simulator's, else the first folder above the aircraft that holds
// Modules. Empty, with `why`, when there is none.
FilePath simulator_of(const AircraftPlaces& options, const PanelChoice& choice, std::string* why);

// The engine_start.gau to install: --gau's, else the one beside the program.
FilePath shipped_gau(const AircraftPlaces& options);

// Where our gauge line is: its section and entry; false if there is none.
bool find_ours(const PanelText& text, const PanelSection** section, const GaugeEntry** gauge);

// "gauge01=engine_start!engine_start, ... in [Window00], line 7 of PATH"
std::string describe_line(const PanelText& text, const PanelSection& section,
                          const GaugeEntry& gauge, const FilePath& cfg);

// "a, b, c"
std::string key_list(const std::vector<std::string>& keys);

// Why the simulator would not read all of the section `name` (any case): it is written more than
// once, on the lines named; empty when it is written once.
std::string written_twice(const PanelText& text, const std::string& name);

// Why the simulator would not open the window of the section `name`; empty when it does.
std::string unlisted_reason(const PanelText& text, const std::string& name);

// Why the simulator would not read a gauge line numbered `number` in `section` (-1: a line to
// be added after the others); empty when it will.
std::string unread_reason(const PanelText& text, const PanelSection& section, int number);

// What the double click's pickers list: an aircraft's panel folders with the variations that use
// each, a panel's windows with their titles, and the lines a gap in a window's numbering asks to
// renumber.
#pragma once

#include <string>
#include <vector>

#include "setup/faces/dialog_words.h"

// "panel.2d: used by Plane, Plane Floats", one an item, in the order of `targets`.
std::vector<std::string> panel_items(const FilePath& aircraft,
                                     const std::vector<PanelTarget>& targets);

// A panel.cfg as the double click looks at it before offering anything.
struct PanelLook {
    bool read = false;                // read as a panel.cfg's text
    bool installed = false;           // a gauge line of ours
    bool has_main_window = false;     // [Window00] is read by the simulator
    bool has_titles = false;          // [Window Titles] is there
    bool has_window00 = false;        // a [Window00] section is there, read or not
    bool html_only = false;           // htmlgaugeNN lines only
    std::vector<std::string> windows; // the windows the simulator reads, by section name
    std::vector<std::string> items;   // the same, each with its title: "Window01 (Radio)"
};
PanelLook look_at(const PanelTarget& target);

// The gauge lines after the first gap in `window`'s numbering, a line each with the key it
// should have ("  line 4: gauge02=c  ->  gauge01"); empty when its numbering has no gap.
std::string lines_to_renumber(const PanelTarget& target, const std::string& window);

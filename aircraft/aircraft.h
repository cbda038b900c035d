// An aircraft's aircraft.cfg as the simulator reads it, from its bytes alone: the variations,
// each with the panel folder it uses, and the engines where aircraft.cfg (or engines.cfg beside
// it) states them in [GeneralEngineData]. Both files are read as panel.cfg is (read_panel).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "aircraft/panel_text.h"

struct Variation {
    std::string section; // "fltsim.0", as written
    std::string title;   // its title=; empty when it has none
    std::string panel;   // the panel folder it uses: "panel" (panel= empty or missing) or
                         // "panel.VALUE"
};

// The variations as the simulator reads them: [fltsim.0], [fltsim.1], ... up to the first
// number missing (a section after a gap, or not numbered, is never read).
std::vector<Variation> read_variations(const PanelText& aircraft_cfg);

// What keeps aircraft.cfg from being read for sure: a [fltsim.N] or [GeneralEngineData] written
// twice, of which the simulator reads one ("[fltsim.1] is written twice, on lines 4 and 9");
// empty when there is none.
std::string repeated_section(const PanelText& aircraft_cfg);

// The panel folders the variations use, each once (any case), in their order.
std::vector<std::string> panels_used(const std::vector<Variation>& variations);

// engine_type's values, as the simulator numbers them.
enum class EngineType {
    piston = 0,
    jet = 1,
    none = 2,
    helicopter_turbine = 3,
    rocket = 4,
    turboprop = 5,
    other,     // a value that is none of these
    not_given, // no engine_type= line
};

struct EngineData {
    bool stated = false;  // the text holds [GeneralEngineData]
    std::size_t line = 0; // stated: its header line (an index into PanelText::lines)
    EngineType type = EngineType::not_given;
    std::string type_value; // engine_type's value as written, without its comment
    int count = 0;          // the Engine.N keys: one an engine
};

// [GeneralEngineData] of aircraft.cfg or engines.cfg.
EngineData read_engines(const PanelText& text);

// The engines Ctrl+E starts, in the order it starts them: 3, 4, 2, 1 among engines 1 to `count`.
std::vector<int> start_order(int count);

// "Ctrl+E starts engine 2, then engine 1"
std::string ctrl_e_order(int count);

// "2 piston engines: Ctrl+E starts engine 2, then engine 1", as engine_setup check and
// engine_bench both say an aircraft's engines.
std::string piston_engines_words(int count);

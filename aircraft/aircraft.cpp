/*
 * Turns a parsed aircraft.cfg (or engines.cfg) into what the simulator would take from it: the
 * numbered [fltsim.N] variations with their panel folders, any repeated section that makes the
 * reading uncertain, and the engine type and count from [GeneralEngineData]. start_order,
 * ctrl_e_order and piston_engines_words then build the sentence that says which engines Ctrl+E
 * starts.
 */
#include "aircraft/aircraft.h"

#include <algorithm>
#include <set>

#include "aircraft/names.h"

std::vector<Variation> read_variations(const PanelText& aircraft_cfg) {
    std::vector<Variation> variations;
    // Counts up from 0 and stops at the first N with no [fltsim.N], so [fltsim.0] and [fltsim.2]
    // yield only fltsim.0. When a number is repeated, find_if takes the first matching section.
    for (int number = 0;; ++number) {
        const auto section = std::find_if(
            aircraft_cfg.sections.begin(), aircraft_cfg.sections.end(),
            [&](const PanelSection& s) { return name_number(s.name, "fltsim.") == number; });
        if (section == aircraft_cfg.sections.end()) {
            return variations;
        }
        const std::string panel = section_value(aircraft_cfg, *section, "panel");
        // panel=2d gives the folder "panel.2d"; a missing or empty panel= gives "panel".
        variations.push_back({section->name, section_value(aircraft_cfg, *section, "title"),
                              panel.empty() ? "panel" : "panel." + panel});
    }
}

std::string repeated_section(const PanelText& aircraft_cfg) {
    const auto& sections = aircraft_cfg.sections;
    for (auto a = sections.begin(); a != sections.end(); ++a) {
        const int number = name_number(a->name, "fltsim.");
        const bool engines = same_name(a->name, "GeneralEngineData");
        // Only numbered fltsim sections and [GeneralEngineData] are checked for repeats; every
        // other section is skipped.
        if (number < 0 && !engines) {
            continue;
        }
        for (auto b = a + 1; b != sections.end(); ++b) {
            // Each checked section is compared only with the ones after it, so the first repeated
            // pair met is the one reported.
            if (engines ? same_name(b->name, a->name) : name_number(b->name, "fltsim.") == number) {
                return "[" + a->name + "] is written twice, on lines " +
                       std::to_string(line_number(a->header)) + " and " +
                       std::to_string(line_number(b->header)) +
                       ", and the simulator reads only one of them";
            }
        }
    }
    return "";
}

std::vector<std::string> panels_used(const std::vector<Variation>& variations) {
    std::vector<std::string> names;
    for (const Variation& variation : variations) {
        if (std::none_of(names.begin(), names.end(),
                         [&](const std::string& n) { return same_name(n, variation.panel); })) {
            names.push_back(variation.panel);
        }
    }
    return names;
}

EngineData read_engines(const PanelText& text) {
    EngineData engines;
    const PanelSection* section = find_section(text, "GeneralEngineData");
    if (section == nullptr) {
        return engines;
    }
    engines.stated = true;
    engines.line = section->header;
    engines.type_value = section_value(text, *section, "engine_type");
    if (!engines.type_value.empty()) {
        const std::string& v = engines.type_value;
        // Only a single digit from 0 to 5 maps onto the enum's numbered values; "12" or "jet"
        // become other, and an empty value leaves not_given.
        engines.type = v.size() == 1 && v[0] >= '0' && v[0] <= '5'
                           ? static_cast<EngineType>(v[0] - '0')
                           : EngineType::other;
    }
    // A set, so two keys with the same Engine.N number count as one engine.
    std::set<int> numbers;
    for (const std::string& key : section_keys(text, *section)) {
        if (const int n = name_number(key, "engine."); n >= 0) {
            numbers.insert(n);
        }
    }
    engines.count = static_cast<int>(numbers.size());
    return engines;
}

std::vector<int> start_order(int count) {
    std::vector<int> order;
    // count 2 gives 2, 1; count 3 gives 3, 2, 1; count 0 or less gives an empty list.
    for (const int engine : {3, 4, 2, 1}) {
        if (engine <= count) {
            order.push_back(engine);
        }
    }
    return order;
}

std::string ctrl_e_order(int count) {
    std::string said = "Ctrl+E starts";
    for (const int engine : start_order(count)) {
        // "Ctrl+E starts" is 13 characters, so only the first engine gets " engine "; count 2
        // gives "Ctrl+E starts engine 2, then engine 1", and an empty order leaves just "Ctrl+E
        // starts".
        said += (said.size() == 13 ? " engine " : ", then engine ") + std::to_string(engine);
    }
    return said;
}

std::string piston_engines_words(int count) {
    return std::to_string(count) + " piston " + (count == 1 ? "engine" : "engines") + ": " +
           ctrl_e_order(count);
}

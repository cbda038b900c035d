/*
 * Reads what the commands work on and judges it as the simulator would. load_panel and read_module
 * read through read_planned with a byte cap, simulator_of and shipped_gau locate the simulator
 * folder and the module to install, and find_ours finds our gauge entry in the parsed text.
 * unread_reason runs its section checks in a fixed order and returns the first reason found, using
 * written_twice and unlisted_reason for the repeated-section and window-list checks.
 */
#include "aircraft/command_reads.h"

#include <cstdio>

#include "files/program.h"
#include "aircraft/names.h"

std::string in_section(const std::string& section) {
    return "[" + section + "]";
}

// ---- What a command reads ------------------------------------------------------------------

bool load_panel(const PanelTarget& target, LoadedPanel* panel, std::string* why,
                const PlannedFiles& planned) {
    std::string error;
    // too_large gets a sentence of its own that also fills problem; any other failure leaves
    // problem empty and passes read_planned's error on as why.
    switch (read_planned(planned, target.cfg, panel_max_bytes, &panel->bytes, &error)) {
    case ReadResult::ok:
        break;
    case ReadResult::too_large:
        panel->problem = "is larger than 4 MiB: no panel.cfg is that large";
        *why = shown(target.cfg) + " " + panel->problem;
        return false;
    default:
        *why = error;
        return false;
    }
    // Parsed only after the bytes are stored in panel, so the text refers to the panel's own copy
    // of them.
    panel->text = read_panel(panel->bytes);
    if (!panel->text.problem.empty()) {
        panel->problem = panel->text.problem;
        *why = shown(target.cfg) + " " + panel->problem;
        return false;
    }
    // alias stays empty when there is no [fltsim] section or it has no alias= line.
    if (const PanelSection* fltsim = find_section(panel->text, "fltsim")) {
        panel->alias = section_value(panel->text, *fltsim, "alias");
    }
    return true;
}

bool read_module(const FilePath& path, std::string* bytes, std::string* error,
                 const PlannedFiles& planned) {
    switch (read_planned(planned, path, gau_max_bytes, bytes, error)) {
    case ReadResult::ok:
        return true;
    case ReadResult::too_large:
        *error = shown(path) + " is larger than 16 MiB: no gauge module is that large";
        return false;
    // Any other result leaves read_planned's own error in place.
    default:
        return false;
    }
}

FilePath simulator_of(const AircraftPlaces& options, const PanelChoice& choice, std::string* why) {
    if (!options.simulator.empty()) {
        // The named folder is made absolute and spelt as on the disk before the Modules check, so
        // the path shown in messages matches the disk.
        const FilePath named = match_case(absolute_path(path_from_utf8(options.simulator)));
        if (find_child(named, "Modules", FileKind::folder).empty()) {
            *why = "--simulator " + shown(named) +
                   " holds no Modules folder: name the simulator's own folder, the one that "
                   "holds Modules and Gauges";
            return {};
        }
        return named;
    }
    // With no --simulator, the search walks up from the aircraft folder; an empty result sets why
    // and is returned as is.
    const FilePath found = find_simulator(choice.aircraft);
    if (found.empty()) {
        *why = shown(choice.aircraft) +
               " is outside any simulator: no folder above it holds a Modules folder, so no "
               "simulator will load this aircraft (an unpacked download?): copy the aircraft into "
               "the simulator's SimObjects\\Airplanes folder first, or name the simulator with "
               "--simulator DIR";
    }
    return found;
}

FilePath shipped_gau(const AircraftPlaces& options) {
    if (!options.gau.empty()) {
        // A --gau path is only made absolute; the default beside the program is also respelt by
        // match_case.
        return absolute_path(path_from_utf8(options.gau));
    }
    return match_case(beside_program(module_name));
}

// ---- What the simulator reads ----------------------------------------------------------------

bool find_ours(const PanelText& text, const PanelSection** section, const GaugeEntry** gauge) {
    // Sections and gauges are scanned in text order, and the first entry flagged ours wins.
    for (const PanelSection& s : text.sections) {
        for (const GaugeEntry& g : s.gauges) {
            if (g.ours) {
                *section = &s;
                *gauge = &g;
                return true;
            }
        }
    }
    return false;
}

std::string describe_line(const PanelText& text, const PanelSection& section,
                          const GaugeEntry& gauge, const FilePath& cfg) {
    // Starts five bytes before the gauge's digits, taking in the key's five leading characters
    // ("gauge" in gauge01), then digits_length bytes from the digits on.
    return std::string(text.bytes.substr(gauge.digits - 5, gauge.digits_length + 5)) + " in " +
           in_section(section.name) + ", line " + std::to_string(line_number(gauge.line)) + " of " +
           shown(cfg);
}

std::string key_list(const std::vector<std::string>& keys) {
    std::string list;
    for (const std::string& key : keys) {
        // Joins with ", " and no trailing separator; an empty list gives an empty string.
        list += (list.empty() ? "" : ", ") + key;
    }
    return list;
}

std::string written_twice(const PanelText& text, const std::string& name) {
    const std::vector<std::size_t> headers = section_headers(text, name);
    // Fewer than two headers means the section is written once or not at all, so there is no
    // reason to give.
    if (headers.size() < 2) {
        return "";
    }
    std::string lines;
    for (std::size_t i = 0; i < headers.size(); ++i) {
        lines += (i == 0                    ? ""
                  : i + 1 == headers.size() ? " and "
                                            : ", ") +
                 std::to_string(line_number(headers[i]));
    }
    return in_section(name) + " is written " +
           (headers.size() == 2 ? "twice" : std::to_string(headers.size()) + " times") +
           " in the panel.cfg, on lines " + lines +
           ", and the simulator reads only one of them: merge them into one by hand";
}

std::string unlisted_reason(const PanelText& text, const std::string& name) {
    const int missing = first_unlisted_window(text, name);
    // A negative result from first_unlisted_window means the window is listed, so there is nothing
    // to say.
    if (missing < 0) {
        return "";
    }
    if (find_section(text, "Window Titles") == nullptr) {
        return "the panel.cfg has no [Window Titles] section, and the simulator opens only the "
               "windows that list names";
    }
    char key[24];
    // missing 3 gives the key Window03, the spelling [Window Titles] uses.
    std::snprintf(key, sizeof key, "Window%02d", missing);
    return "[Window Titles] has no " + std::string(key) +
           (same_name(key, name) ? ", so the simulator never opens that window"
                                 : ", and the simulator reads that list from Window00 up to the "
                                   "first missing number, so it never opens " +
                                       name);
}

std::string unread_reason(const PanelText& text, const PanelSection& section, int number) {
    bool window = false;
    // The loop runs on after a match; window ends true when any name from panel_windows is this
    // section's.
    for (const std::string& name : panel_windows(text)) {
        window = window || same_name(name, section.name);
    }
    if (!window) {
        return "the simulator reads gauges only from [WindowNN] and [VCockpitNN] sections";
    }
    const std::vector<std::string> odd = odd_width_keys(text, section);
    if (!odd.empty()) {
        return in_section(section.name) + " has gauge keys not written with two digits (" +
               key_list(odd) +
               "), and the simulator counts the keys by their names, not by their numbers";
    }
    // number -1 (a line to append) is blocked by any gap, a numbered line only by a gap below it:
    // a gap at 2 stops gauge05, a gap at 5 does not stop gauge03.
    const int gap = first_gap(section);
    if (gap >= 0 && (number < 0 || gap < number)) {
        return gauge_key(section, text.bytes, gap) +
               " is missing, and the simulator stops reading at the first missing number";
    }
    // The repeated-section check comes after the key checks, so a key problem in this copy is
    // reported before the repetition.
    if (const std::string twice = written_twice(text, section.name); !twice.empty()) {
        return twice;
    }
    // Two lines of one number: the simulator loads one gauge of that number.
    std::vector<std::size_t> lines;
    // With number -1 no gauge is collected, so the duplicate-number check applies only to an
    // existing number.
    for (const GaugeEntry& gauge : section.gauges) {
        if (number >= 0 && gauge.number == number) {
            lines.push_back(gauge.line);
        }
    }
    if (lines.size() > 1) {
        // Only the first two lines are named, even when the number appears three or more times.
        return gauge_key(section, text.bytes, number) + " is used twice in " +
               in_section(section.name) + ", on lines " + std::to_string(line_number(lines[0])) +
               " and " + std::to_string(line_number(lines[1])) +
               ", and the simulator loads only one gauge of a number";
    }
    // Only a [WindowNN] is opened through [Window Titles].
    if (name_number(section.name, "window") >= 0) {
        if (const std::string twice = written_twice(text, "Window Titles"); !twice.empty()) {
            return twice;
        }
    }
    return unlisted_reason(text, section.name);
}

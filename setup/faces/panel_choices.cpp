/*
 * Produces what the double click's pickers show. panel_items labels each panel folder with the
 * variations whose panel names it, in any case; look_at loads one panel.cfg and lists the windows
 * the simulator reads, with their titles; lines_to_renumber lists the gauge lines after the first
 * gap in a window's numbering, each with its new key.
 */
#include "setup/faces/panel_choices.h"

#include "aircraft/command_reads.h"

std::vector<std::string> panel_items(const FilePath& aircraft,
                                     const std::vector<PanelTarget>& targets) {
    const AircraftFiles files = read_aircraft(aircraft);
    std::vector<std::string> items;
    for (const PanelTarget& target : targets) {
        const std::string name = target.folder.filename().u8string();
        std::string users;
        for (const Variation& variation : files.variations) {
            if (same_name(variation.panel, name)) {
                // A variation is named by its title, or by its section when the title is empty.
                users += (users.empty() ? "" : ", ") +
                         (variation.title.empty() ? variation.section : variation.title);
            }
        }
        items.push_back(name + (users.empty() ? "" : ": used by " + users));
    }
    return items;
}

PanelLook look_at(const PanelTarget& target) {
    PanelLook look;
    LoadedPanel panel;
    std::string why;
    // A panel.cfg that cannot be loaded gives a PanelLook with read false and nothing listed.
    if (!load_panel(target, &panel, &why)) {
        return look;
    }
    look.read = true;
    look.html_only = html_gauges_only(panel.text);
    const PanelSection* titles = find_section(panel.text, "Window Titles");
    look.has_titles = titles != nullptr;
    look.has_window00 = find_section(panel.text, "Window00") != nullptr;
    for (const std::string& window : panel_windows(panel.text)) {
        // Sections not listed as windows are skipped, so windows and items hold only what the
        // simulator reads.
        if (!window_listed(panel.text, window)) {
            continue;
        }
        const std::string title =
            titles != nullptr ? section_value(panel.text, *titles, window) : "";
        look.windows.push_back(window);
        // Label order: the title from [Window Titles], else "(virtual cockpit)" when name_number
        // finds a VCockpit number, else the bare section name.
        look.items.push_back(window + (!title.empty()                         ? " (" + title + ")"
                                       : name_number(window, "VCockpit") >= 0 ? " (virtual cockpit)"
                                                                              : ""));
        look.has_main_window = look.has_main_window || same_name(window, "Window00");
    }
    const PanelSection* section = nullptr;
    const GaugeEntry* gauge = nullptr;
    look.installed = find_ours(panel.text, &section, &gauge);
    return look;
}

std::string lines_to_renumber(const PanelTarget& target, const std::string& window) {
    LoadedPanel panel;
    std::string why;
    const PanelSection* section = nullptr;
    if (!load_panel(target, &panel, &why) ||
        (section = find_section(panel.text, window)) == nullptr) {
        return "";
    }
    const int gap = first_gap(*section);
    // A negative gap means the numbering has none.
    if (gap < 0) {
        return "";
    }
    std::string text;
    // Keys count on from the gap: with gauge00, gauge02 and gauge03 and a gap at 1, gauge02
    // becomes gauge01 and gauge03 becomes gauge02.
    int next = gap;
    for (const GaugeEntry& gauge : section->gauges) {
        if (gauge.number <= gap) {
            continue;
        }
        const PanelLine& line = panel.text.lines[gauge.line];
        text += "  line " + std::to_string(line_number(gauge.line)) + ": " +
                std::string(panel.text.bytes.substr(line.begin, line.end - line.begin)) + "  ->  " +
                gauge_key(*section, panel.text.bytes, next++) + "\n";
    }
    return text;
}

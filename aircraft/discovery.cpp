/*
 * Resolves a place on the disk into the panel.cfg files to work on, and reads what an aircraft's
 * .cfg files say. choose_panels accepts a panel.cfg, a panel folder or an aircraft folder. For an
 * aircraft folder it narrows the panel folders by --panel, by the variations read through
 * read_aircraft, or takes them all. read_aircraft reads aircraft.cfg and falls back to engines.cfg
 * for the engines; find_simulator, find_fsuipc and find_alias_panel locate the other folders and
 * files, matching names in any case.
 */
#include "aircraft/discovery.h"

#include "aircraft/aircraft.h"
#include "aircraft/panel_text.h"

#include <algorithm>

namespace {

bool is_panel_folder_name(const std::string& name) {
    // "panel", or "panel." followed by at least one character; a bare "panel." fails the size
    // test.
    return same_name(name, "panel") || (name.size() > 6 && same_name(name.substr(0, 6), "panel."));
}

// The panel folder names the variations of aircraft.cfg use, each once; false when there is no
// readable aircraft.cfg.
bool panels_in_use(const FilePath& aircraft, std::vector<std::string>* names) {
    const AircraftFiles files = read_aircraft(aircraft);
    // With no aircraft.cfg, or one that cannot be read or repeats a section, this returns false
    // and the caller falls back on every panel folder present.
    if (files.cfg.empty() || !files.problem.empty()) {
        return false;
    }
    *names = panels_used(files.variations);
    return true;
}

// Reads a .cfg of the aircraft as panel.cfg is read; why not, when it cannot be.
std::string read_cfg(const PlannedFiles& planned, const FilePath& path, std::string* bytes) {
    std::string error;
    // Uses the same 4 MiB cap as panel.cfg; an empty return means the bytes were read and parse as
    // panel text.
    switch (read_planned(planned, path, panel_max_bytes, bytes, &error)) {
    case ReadResult::ok:
        break;
    case ReadResult::too_large:
        return shown(path) + " is larger than 4 MiB";
    default:
        return error;
    }
    const std::string problem = read_panel(*bytes).problem;
    return problem.empty() ? "" : shown(path) + " " + problem;
}

PanelTarget target_in(const FilePath& folder) {
    // cfg comes back empty when the folder holds no panel.cfg.
    return {folder, find_child(folder, "panel.cfg", FileKind::file)};
}

std::string folder_list(const std::vector<PanelTarget>& targets) {
    std::string list;
    for (const PanelTarget& t : targets) {
        // Only the folders' last names are listed, e.g. "panel, panel.vc".
        list += (list.empty() ? "" : ", ") + t.folder.filename().u8string();
    }
    return list;
}

} // namespace

PanelChoice choose_panels(const FilePath& place_in, const std::string& panel, bool all) {
    PanelChoice choice;
    // Made absolute and spelt as on the disk first, so every path derived from it and shown later
    // matches the disk.
    const FilePath place = match_case(absolute_path(place_in));
    switch (file_kind(place)) {
    case FileKind::none:
        choice.lines.push_back("no such file or folder: " + shown(place));
        return choice;
    case FileKind::file:
        if (!same_name(place.filename().u8string(), "panel.cfg")) {
            choice.lines.push_back(shown(place) +
                                   " is not a panel.cfg: give the aircraft folder, one of its "
                                   "panel folders, or its panel.cfg");
            return choice;
        }
        // Named as it is on the disk (Windows finds Panel.CFG as written): its backups too.
        choice.aircraft = place.parent_path().parent_path();
        choice.targets.push_back(target_in(place.parent_path()));
        return choice;
    case FileKind::folder:
        break;
    }
    // A folder that directly holds a panel.cfg is taken as a panel folder and not searched
    // further.
    if (PanelTarget here = target_in(place); !here.cfg.empty()) {
        choice.aircraft = place.parent_path();
        choice.targets.push_back(here);
        return choice;
    }
    choice.aircraft = place;

    // Every panel folder that holds a panel.cfg.
    std::vector<PanelTarget> present;
    std::vector<FolderEntry> entries;
    list_folder(place, &entries);
    // Sorted by name as bytes, so the order of present and of the listings does not depend on the
    // order list_folder returns.
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    for (const FolderEntry& entry : entries) {
        if (entry.folder && is_panel_folder_name(entry.name)) {
            PanelTarget t = target_in(place / path_from_utf8(entry.name));
            if (!t.cfg.empty()) {
                present.push_back(t);
            }
        }
    }
    auto present_named = [&](const std::string& name) -> const PanelTarget* {
        for (const PanelTarget& t : present) {
            if (same_name(t.folder.filename().u8string(), name)) {
                return &t;
            }
        }
        return nullptr;
    };

    if (!panel.empty()) {
        const PanelTarget* picked = present_named(panel);
        // --panel 2d matches a folder named 2d first, then panel.2d, both in any case.
        picked = picked != nullptr ? picked : present_named("panel." + panel);
        if (picked == nullptr) {
            choice.lines.push_back("no panel folder " + panel + " with a panel.cfg in " +
                                   shown(place) +
                                   (present.empty() ? "" : "; there are: " + folder_list(present)));
            return choice;
        }
        choice.targets.push_back(*picked);
        return choice;
    }

    // The ones the variations use, when aircraft.cfg says; else every one there is.
    std::vector<PanelTarget> used = present;
    std::vector<std::string> names;
    if (panels_in_use(place, &names)) {
        used.clear();
        for (const std::string& name : names) {
            if (const PanelTarget* t = present_named(name)) {
                used.push_back(*t);
            } else {
                // A missing folder is reported but does not stop the others from being used.
                choice.lines.push_back("aircraft.cfg names the panel folder " + name +
                                       ", which is not there or holds no panel.cfg");
            }
        }
    }
    if (used.empty()) {
        choice.lines.push_back("no panel folder with a panel.cfg in " + shown(place));
    } else if (used.size() == 1 || all) {
        choice.targets = used;
    } else {
        choice.lines.push_back("the aircraft's variations use " + std::to_string(used.size()) +
                               " panels: " + folder_list(used) +
                               "; choose one with --panel NAME, or take every one with --all");
        for (const PanelTarget& t : used) {
            choice.lines.push_back("  " + shown(t.cfg));
        }
    }
    return choice;
}

FilePath find_simulator(const FilePath& aircraft) {
    // Walks up from the aircraft folder: from C:\Sim\SimObjects\Airplanes\Cub it checks Cub,
    // Airplanes, SimObjects, then C:\Sim, and returns the first that holds a Modules folder.
    for (FilePath folder = aircraft; !folder.empty(); folder = folder.parent_path()) {
        if (!find_child(folder, "Modules", FileKind::folder).empty()) {
            return folder;
        }
        // At the root parent_path returns the same path, so this ends the walk instead of looping.
        if (folder == folder.parent_path()) {
            break;
        }
    }
    return {};
}

std::vector<FilePath> find_fsuipc(const FilePath& simulator) {
    std::vector<FilePath> found;
    const FilePath modules = find_child(simulator, "Modules", FileKind::folder);
    std::vector<FolderEntry> entries;
    if (modules.empty() || !list_folder(modules, &entries)) {
        return found;
    }
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    for (const FolderEntry& entry : entries) {
        const std::string& n = entry.name;
        // At least 10 characters, so "fsuipc" and ".dll" do not overlap: FSUIPC.dll and
        // FSUIPC4.dll match, in any case.
        if (!entry.folder && n.size() >= 10 && same_name(n.substr(0, 6), "fsuipc") &&
            same_name(n.substr(n.size() - 4), ".dll")) {
            found.push_back(modules / path_from_utf8(n));
        }
    }
    return found;
}

PanelTarget find_alias_panel(const FilePath& aircraft, const std::string& alias) {
    std::string relative = alias;
    // Backslashes become slashes, so "Other Plane\panel" is joined as "Other Plane/panel".
    for (char& c : relative) {
        c = c == '\\' ? '/' : c;
    }
    // Resolved from the aircraft's parent, the folder that holds the aircraft folders.
    const FilePath named = match_case(aircraft.parent_path() / path_from_utf8(relative));
    PanelTarget target = target_in(named);
    if (target.cfg.empty()) { // an aircraft's folder named: its panel folder
        const FilePath panel = find_child(named, "panel", FileKind::folder);
        // With no panel subfolder, folder stays the named one; with a panel subfolder lacking a
        // panel.cfg, folder is that subfolder; cfg is empty either way.
        target = panel.empty() ? PanelTarget{named, {}} : target_in(panel);
    }
    return target;
}

AircraftFiles read_aircraft(const FilePath& aircraft, const PlannedFiles& planned) {
    AircraftFiles files;
    files.cfg = find_planned(planned, aircraft, "aircraft.cfg", FileKind::file);
    // No aircraft.cfg returns with cfg and problem both empty.
    if (files.cfg.empty()) {
        return files;
    }
    std::string bytes;
    files.problem = read_cfg(planned, files.cfg, &bytes);
    if (!files.problem.empty()) {
        return files;
    }
    const PanelText text = read_panel(bytes);
    // A repeated [fltsim.N] or [GeneralEngineData] becomes the problem and nothing further is
    // read, so variations and engines stay empty.
    if (const std::string repeated = repeated_section(text); !repeated.empty()) {
        files.problem = shown(files.cfg) + ": " + repeated;
        return files;
    }
    files.variations = read_variations(text);
    files.engines = read_engines(text);
    // aircraft.cfg's [GeneralEngineData] takes precedence; engines.cfg is not looked at then.
    if (files.engines.stated) {
        files.engines_cfg = files.cfg;
        return files;
    }
    const FilePath engines_cfg = find_planned(planned, aircraft, "engines.cfg", FileKind::file);
    std::string engine_bytes;
    if (engines_cfg.empty()) {
        return files;
    }
    // An unreadable engines.cfg is kept apart in engines_unread, leaving problem and the
    // variations intact.
    files.engines_unread = read_cfg(planned, engines_cfg, &engine_bytes);
    if (files.engines_unread.empty()) {
        files.engines = read_engines(read_panel(engine_bytes));
        // engines_cfg is set only when engines.cfg holds [GeneralEngineData]; otherwise engines
        // stays unstated and engines_cfg empty.
        files.engines_cfg = files.engines.stated ? engines_cfg : FilePath();
    }
    return files;
}

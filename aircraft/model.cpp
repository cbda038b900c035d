/*
 * Works out, from file bytes alone, what the simulator will do with one panel of an aircraft, and
 * reduces that to a verdict. gather_check fills a CheckFacts step by step: the aircraft's files
 * and variations, the simulator's folders, the panel.cfg asked about, and then the panel its alias
 * names. After those come the links of the judged panel, our gauge line in it and the
 * engine_start.gau found for it. The aircraft, panel and module reads take the PlannedFiles, so a
 * planned change can be judged before it is made. load_problem walks those facts in a fixed order
 * and gives the first sentence that blocks loading, and gauge_will_load and nothing_of_ours turn
 * the same facts into yes or no.
 */
#include "aircraft/model.h"

#include "aircraft/command_reads.h"
#include "aircraft/module_version.h"
#include "aircraft/names.h"

namespace {

// Whether UTF-16 text (little-endian, as Notepad saves "Unicode") holds our gauge line.
bool utf16_holds_ours(const std::string& bytes) {
    // Without the mark at the front the bytes are not taken as UTF-16 here at all, so a big-endian
    // or unmarked UTF-16 file gives false.
    if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE') {
        return false;
    }
    std::string narrow;
    // Each two-byte unit whose high byte is zero keeps its low byte, and any other unit becomes
    // '?', so only ASCII text survives for the panel reader; a lone trailing byte is dropped. For
    // example "g\0a\0" becomes "ga".
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        narrow += bytes[i + 1] == '\0' ? bytes[i] : '?';
    }
    const PanelSection* section = nullptr;
    const GaugeEntry* gauge = nullptr;
    // The section and gauge found are not used: only whether find_ours finds our line matters.
    return find_ours(read_panel(narrow), &section, &gauge);
}

// Reads the panel.cfg of `where` for check; false when it cannot be read.
bool read_checked(const PanelTarget& where, CheckedPanel* checked, LoadedPanel* panel,
                  const PlannedFiles& planned) {
    checked->where = where;
    // The alias and bytes are taken from `panel` whether or not the read succeeded; ours_unread is
    // only set when the read failed, to tell that a panel.cfg that cannot be read still holds our
    // line.
    checked->read = load_panel(where, panel, &checked->problem, planned);
    checked->alias = panel->alias;
    checked->ours_unread = !checked->read && utf16_holds_ours(panel->bytes);
    return checked->read;
}

// State stays none when the panel has neither html-only lines nor our line. html_gauges_only is
// tested first, but it needs a panel with no gauge lines at all, so our line cannot be there in
// that case anyway. not_read is chosen exactly when unread_reason gives a reason.
GaugeLineFacts gauge_line_of(const LoadedPanel& panel, const FilePath& cfg) {
    GaugeLineFacts line;
    const PanelSection* section = nullptr;
    const GaugeEntry* gauge = nullptr;
    if (html_gauges_only(panel.text)) {
        line.state = GaugeLine::html_only;
    } else if (find_ours(panel.text, &section, &gauge)) {
        line.where = describe_line(panel.text, *section, *gauge, cfg);
        line.unread = unread_reason(panel.text, *section, gauge->number);
        line.state = line.unread.empty() ? GaugeLine::read : GaugeLine::not_read;
    }
    return line;
}

// With no simulator folder, gauges, modules and fsuipc stay empty, and `missing` carries the
// reason.
SimulatorFacts simulator_facts(const AircraftPlaces& options, const PanelChoice& choice) {
    SimulatorFacts simulator;
    simulator.folder = simulator_of(options, choice, &simulator.missing);
    if (!simulator.folder.empty()) {
        simulator.gauges = find_child(simulator.folder, "Gauges", FileKind::folder);
        simulator.modules = find_child(simulator.folder, "Modules", FileKind::folder);
        simulator.fsuipc = find_fsuipc(simulator.folder);
    }
    return simulator;
}

// The panel folder is searched first, and the simulator's Gauges folder only when nothing was
// found there and that folder exists. With neither, `found` stays nowhere and the rest of the
// facts stay at their defaults.
ModuleFacts module_facts(const AircraftPlaces& options, const FilePath& panel_folder,
                         const FilePath& gauges, const PlannedFiles& planned) {
    ModuleFacts module;
    module.path = find_planned(planned, panel_folder, module_name, FileKind::file);
    if (module.path.empty() && !gauges.empty()) {
        module.path = find_planned(planned, gauges, module_name, FileKind::file);
    }
    if (module.path.empty()) {
        return module;
    }
    std::string bytes, shipped, error;
    if (!read_module(module.path, &bytes, &module.problem, planned)) {
        module.found = ModuleFound::unreadable;
        return module;
    }
    module.found = ModuleFound::read;
    module.not_module = not_the_module(bytes);
    module.version = module_version(bytes);
    module.shipped_path = shipped_gau(options);
    // The module to install is read without `planned`, so it is compared as it stands on disk. Any
    // failure to read it counts as missing, not as a problem, and same needs equal bytes
    // throughout.
    module.shipped = !read_module(module.shipped_path, &shipped, &error) ? Shipped::missing
                     : shipped == bytes                                  ? Shipped::same
                                                                         : Shipped::other;
    // Ownership is asked only for a module in the panel folder; one found in Gauges keeps the
    // default owner, cannot_tell.
    if (module.path.parent_path() == panel_folder) {
        module.owner = owner_of(read_setup_record(panel_folder, planned), bytes);
    }
    return module;
}

AircraftFacts aircraft_facts(const FilePath& aircraft, const PanelTarget& target,
                             const PlannedFiles& planned) {
    AircraftFacts facts;
    facts.folder = aircraft;
    facts.files = read_aircraft(aircraft, planned);
    // On a missing or unreadable aircraft.cfg, `used` stays empty and folder_used keeps its
    // default true, so load_problem reports the cfg instead of the folder.
    if (facts.files.cfg.empty() || !facts.files.problem.empty()) {
        return facts;
    }
    facts.used = panels_used(facts.files.variations);
    facts.folder_used = false;
    // Names are compared in any case through same_name: a variation using "Panel" matches the
    // folder "panel".
    for (const std::string& name : facts.used) {
        facts.folder_used =
            facts.folder_used || same_name(target.folder.filename().u8string(), name);
    }
    return facts;
}

} // namespace

// Returns empty when the aircraft states nothing. Piston and not_given fall through to the count
// checks, while every other type returns its own sentence at once.
std::string engines_problem(const EngineData& engines) {
    if (!engines.stated) {
        return "";
    }
    switch (engines.type) {
    case EngineType::piston:
    case EngineType::not_given:
        break;
    case EngineType::none:
        return "the aircraft has no engine (engine_type 2): engine_start has nothing to start";
    case EngineType::jet:
    case EngineType::helicopter_turbine:
    case EngineType::rocket:
    case EngineType::turboprop: {
        // The kind's name is looked up by the engine type's integer value.
        static const char* const kinds[] = {"",       "jet",      "", "helicopter turbine",
                                            "rocket", "turboprop"};
        return std::string("the aircraft's engines are ") + kinds[static_cast<int>(engines.type)] +
               " engines, and engine_start starts piston engines only";
    }
    case EngineType::other:
        return "the aircraft's engine_type is " + engines.type_value +
               ", no kind of engine the simulator knows, and engine_start starts piston engines "
               "only";
    }
    // Reached only for piston or not_given. A count of 5, for example, gives "the aircraft has 5
    // engines, and engine_start starts four at most".
    if (engines.count == 0) {
        return "the aircraft states no engine (no Engine.N line): engine_start has nothing to "
               "start";
    }
    if (engines.count > 4) {
        return "the aircraft has " + std::to_string(engines.count) +
               " engines, and engine_start starts four at most";
    }
    return "";
}

CheckFacts gather_check(const AircraftPlaces& options, const PanelChoice& choice,
                        const PanelTarget& target, const PlannedFiles& planned) {
    CheckFacts facts;
    // The aircraft and simulator facts are gathered even when the panel cannot be read, since
    // load_problem reports them before anything about the panel.
    facts.aircraft = aircraft_facts(choice.aircraft, target, planned);
    facts.simulator = simulator_facts(options, choice);
    LoadedPanel panel;
    if (!read_checked(target, &facts.asked, &panel, planned)) {
        return facts;
    }
    // `judged` is the panel whose folder and text the rest of the facts describe: the asked one,
    // or the one its alias names.
    const CheckedPanel* judged = &facts.asked;
    if (!facts.asked.alias.empty()) {
        // The simulator loads the panel the alias names: that one is judged.
        const PanelTarget aliased = find_alias_panel(choice.aircraft, facts.asked.alias);
        facts.aliased.where = aliased;
        // The aliased panel is read into a fresh LoadedPanel, so nothing of the asked panel's text
        // is left in what gauge_line_of reads.
        panel = LoadedPanel();
        // Only one level of alias is followed: a missing, unreadable or itself aliased target
        // stops gathering, leaving links, line and module at their defaults.
        if (aliased.cfg.empty() || !read_checked(aliased, &facts.aliased, &panel, planned) ||
            !facts.aliased.alias.empty()) {
            return facts;
        }
        judged = &facts.aliased;
    }
    // From here on every fact is of the judged panel, not necessarily the one asked about.
    const FileLinks cfg_links = file_links(judged->where.cfg);
    facts.links = {cfg_links.link, cfg_links.hard_links, folder_is_link(judged->where.folder)};
    facts.line = gauge_line_of(panel, judged->where.cfg);
    facts.module = module_facts(options, judged->where.folder, facts.simulator.gauges, planned);
    return facts;
}

std::string load_problem(const CheckFacts& facts) {
    // What install can never put right comes first: aircraft.cfg, the engines, no simulator.
    if (facts.aircraft.files.cfg.empty()) {
        return "the aircraft folder holds no aircraft.cfg";
    }
    if (!facts.aircraft.files.problem.empty()) {
        return "its aircraft.cfg cannot be read";
    }
    if (const std::string engines = engines_problem(facts.aircraft.files.engines);
        !engines.empty()) {
        return engines;
    }
    if (facts.simulator.folder.empty()) {
        return "the simulator's folder is not found";
    }
    if (!facts.aircraft.folder_used) {
        return "no variation of the aircraft uses this panel folder";
    }
    const CheckedPanel& asked = facts.asked;
    // When this fails, gather_check stopped at once, so none of the facts below were gathered.
    if (!asked.read) {
        return "the panel.cfg cannot be read";
    }
    if (!asked.alias.empty()) {
        if (facts.aliased.where.cfg.empty()) {
            return "the panel the alias names is not there";
        }
        if (!facts.aliased.read || !facts.aliased.alias.empty()) {
            return "the borrowed panel cannot be read, or borrows another";
        }
    }
    // cfg_names above 1 means the file has more than one name through hard links.
    if (facts.links.cfg_link || facts.links.cfg_names > 1) {
        return "the panel.cfg is shared with another file";
    }
    if (facts.links.folder_link) {
        return "the panel folder is shared with another place";
    }
    switch (facts.line.state) {
    case GaugeLine::html_only:
        return "the panel is made for a simulator that loads no .gau";
    case GaugeLine::not_read:
        return "the gauge line is not read";
    case GaugeLine::none:
        return "the gauge is not installed";
    case GaugeLine::read:
        break;
    }
    // Reached only when our gauge line is read. A module that is read is accepted only when
    // not_the_module found nothing wrong with it.
    switch (facts.module.found) {
    case ModuleFound::nowhere:
        return "the simulator finds no engine_start.gau";
    case ModuleFound::unreadable:
        return "engine_start.gau cannot be read";
    case ModuleFound::read:
        if (!facts.module.not_module.empty()) {
            return "the engine_start.gau the simulator finds is not the module";
        }
        break;
    }
    return "";
}

bool gauge_will_load(const CheckFacts& facts) {
    return load_problem(facts).empty();
}

bool nothing_of_ours(const CheckFacts& facts) {
    // The line counts as ours whether the simulator reads it or not.
    const bool line =
        facts.line.state == GaugeLine::read || facts.line.state == GaugeLine::not_read;
    const CheckedPanel& judged = facts.asked.alias.empty() ? facts.asked : facts.aliased;
    // A module counts only when it was read, the setup record owns it and it lies in the judged
    // panel folder. One in Gauges, the user's, or one whose owner cannot be told does not stop the
    // promise.
    const bool module = facts.module.found == ModuleFound::read &&
                        facts.module.owner.owner == Owner::setup &&
                        facts.module.path.parent_path() == judged.where.folder;
    return !line && !module;
}

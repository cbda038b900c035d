#include "setup/commands.h"

#include <vector>

#include "setup/discovery.h"
#include "setup/file_system.h"
#include "setup/module_version.h"
#include "setup/panel_text.h"

namespace {

constexpr std::size_t gau_max_bytes = 16u << 20;
constexpr const char* unchanged = "; nothing changed";

void say(std::string* out, const std::string& line) {
    *out += line;
    *out += '\n';
}

std::string in_section(const std::string& section) {
    return "[" + section + "]";
}

// A panel.cfg read for a command: its bytes and their lines. Stays where it is made (the text
// points into the bytes).
struct LoadedPanel {
    std::string bytes;
    PanelText text;
    std::string alias; // [fltsim] alias=: the panel is another aircraft's
};

bool load_panel(const PanelTarget& target, LoadedPanel* panel, std::string* out) {
    std::string error;
    switch (read_file(target.cfg, panel_max_bytes, &panel->bytes, &error)) {
    case ReadResult::ok:
        break;
    case ReadResult::too_large:
        say(out,
            shown(target.cfg) + " is larger than 4 MiB: no panel.cfg is that large" + unchanged);
        return false;
    default:
        say(out, error + unchanged);
        return false;
    }
    panel->text = read_panel(panel->bytes);
    if (!panel->text.problem.empty()) {
        say(out, shown(target.cfg) + " " + panel->text.problem + unchanged);
        return false;
    }
    if (const PanelSection* fltsim = find_section(panel->text, "fltsim")) {
        panel->alias = section_value(panel->text, *fltsim, "alias");
    }
    return true;
}

bool refuse_alias(const PanelTarget& target, const LoadedPanel& panel, std::string* out) {
    if (panel.alias.empty()) {
        return false;
    }
    say(out, shown(target.cfg) + " borrows the panel of " + panel.alias +
                 " (alias= in its [fltsim] section): a change here would change that "
                 "aircraft's panel too; run engine_setup on " +
                 panel.alias + " itself" + unchanged);
    return true;
}

bool refuse_read_only(const PanelTarget& target, std::string* out) {
    if (!file_read_only(target.cfg)) {
        return false;
    }
    say(out, "cannot change " + shown(target.cfg) + ": the file is read-only" + unchanged);
    return true;
}

// Where our gauge line is: its section and entry; false if there is none.
bool find_ours(const PanelText& text, const PanelSection** section, const GaugeEntry** gauge) {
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
                          const GaugeEntry& gauge, const SetupPath& cfg) {
    return gauge_key(section, text.bytes, gauge.number) + " in " + in_section(section.name) +
           ", line " + std::to_string(line_number(gauge.line)) + " of " + shown(cfg);
}

// Why the simulator would not read our line; empty when it will.
std::string unread_reason(const PanelText& text, const PanelSection& section,
                          const GaugeEntry& gauge) {
    const std::vector<std::string> windows = panel_windows(text);
    bool window = false;
    for (const std::string& name : windows) {
        window = window || same_name(name, section.name);
    }
    if (!window) {
        return "the simulator reads gauges only from [WindowNN] and [VCockpitNN] sections";
    }
    const int gap = first_gap(section);
    if (gap >= 0 && gap < gauge.number) {
        return gauge_key(section, text.bytes, gap) + " is missing before it, and the simulator "
                                                     "stops reading at the first missing number";
    }
    if (!window_listed(text, section.name)) {
        return section.name + " is not listed in [Window Titles] (the simulator reads that list "
                              "from Window00 up to the first missing number)";
    }
    return "";
}

SetupPath shipped_gau(const SetupOptions& options) {
    if (!options.gau.empty()) {
        return absolute_path(path_from_utf8(options.gau));
    }
    const SetupPath folder = program_path().parent_path();
    const SetupPath found = find_child(folder, "engine_start.gau", FileKind::file);
    return found.empty() ? folder / "engine_start.gau" : found;
}

SetupPath with_suffix(SetupPath path, const char* suffix) {
    path += suffix;
    return path;
}

// Puts the shipped module into the panel folder; an engine_start.gau with other bytes there is
// kept as engine_start.gau.bak.
bool place_gau(const SetupPath& source, const std::string& bytes, const SetupPath& folder,
               bool dry_run, std::string* out) {
    const SetupPath existing = find_child(folder, "engine_start.gau", FileKind::file);
    const SetupPath target = existing.empty() ? folder / "engine_start.gau" : existing;
    std::string old, error;
    if (!existing.empty()) {
        if (read_file(existing, gau_max_bytes, &old, &error) == ReadResult::ok && old == bytes) {
            say(out, shown(target) + " is already the one to install");
            return true;
        }
        const SetupPath backup = with_suffix(target, ".bak");
        if (!dry_run && !write_file_whole(backup, old, &error)) {
            say(out, error);
            return false;
        }
        say(out, std::string(dry_run ? "would keep" : "kept") + " the other " + shown(target) +
                     " as " + shown(backup));
    }
    if (!dry_run && !write_file_whole(target, bytes, &error)) {
        say(out, error);
        return false;
    }
    say(out,
        std::string(dry_run ? "would copy " : "copied ") + shown(source) + " to " + shown(target));
    return true;
}

// Copies the original panel.cfg beside it before its first change; never overwrites that copy.
bool keep_original(const PanelTarget& target, const std::string& bytes, std::string* out) {
    const SetupPath backup = with_suffix(target.cfg, ".engine_start.bak");
    if (file_kind(backup) != FileKind::none) {
        return true;
    }
    std::string error;
    if (!write_file_whole(backup, bytes, &error)) {
        say(out, error + unchanged);
        return false;
    }
    say(out, "kept the original panel.cfg as " + shown(backup));
    return true;
}

// Before a change: refuses a read-only panel.cfg, and keeps the original beside it.
bool ready_to_change(const PanelTarget& target, const std::string& original, std::string* out) {
    return !refuse_read_only(target, out) && keep_original(target, original, out);
}

// The new panel.cfg, written whole or not at all.
bool write_panel(const PanelTarget& target, const std::string& text, std::string* out) {
    std::string error;
    if (!write_file_whole(target.cfg, text, &error)) {
        say(out, error + "; panel.cfg is as it was");
        return false;
    }
    return true;
}

int install(const SetupOptions& options, const PanelTarget& target, SetupFindings* findings,
            std::string* out) {
    LoadedPanel panel;
    if (!load_panel(target, &panel, out) || refuse_alias(target, panel, out)) {
        return setup_not_done;
    }
    const SetupPath source = shipped_gau(options);
    std::string gau, error;
    if (read_file(source, gau_max_bytes, &gau, &error) != ReadResult::ok) {
        say(out, "no engine_start.gau to install: " +
                     (error.empty() ? shown(source) + " is too large" : error) +
                     " (--gau PATH gives another)" + unchanged);
        return setup_not_done;
    }
    const PanelSection* section = nullptr;
    const GaugeEntry* gauge = nullptr;
    if (find_ours(panel.text, &section, &gauge)) {
        findings->installed = true;
        say(out, "already installed: " + describe_line(panel.text, *section, *gauge, target.cfg) +
                     "; panel.cfg left as it is");
        return place_gau(source, gau, target.folder, options.dry_run, out) ? setup_done
                                                                           : setup_not_done;
    }
    const std::string window = options.window.empty() ? "Window00" : options.window;
    const InstallPlan plan = plan_install(panel.text, window);
    bool is_window = false;
    std::string list;
    for (const std::string& name : panel_windows(panel.text)) {
        list += (list.empty() ? "" : ", ") + in_section(name);
        is_window = is_window || same_name(name, window);
    }
    if (plan.result == InstallPlan::Result::no_section || !is_window) {
        say(out, (plan.result == InstallPlan::Result::no_section
                      ? "no " + in_section(window) + " in " + shown(target.cfg)
                      : in_section(plan.section) + " holds no gauges the simulator reads") +
                     "; its windows: " + (list.empty() ? "none" : list) +
                     "; choose one with --window NAME" + unchanged);
        return setup_not_done;
    }
    if (plan.result == InstallPlan::Result::gap) {
        const PanelSection& s = *find_section(panel.text, window);
        say(out, in_section(plan.section) + " in " + shown(target.cfg) +
                     " has a gap in its numbering: " + gauge_key(s, panel.text.bytes, plan.number) +
                     " is missing, so the simulator has never read the gauge lines after it; "
                     "filling the gap would load gauges that never showed, so put the numbering "
                     "right by hand first" +
                     unchanged);
        return setup_not_done;
    }
    // The .gau goes in before the line that loads it.
    if ((!options.dry_run && !ready_to_change(target, panel.bytes, out)) ||
        !place_gau(source, gau, target.folder, options.dry_run, out) ||
        (!options.dry_run && !write_panel(target, plan.text, out))) {
        return setup_not_done;
    }
    say(out, std::string(options.dry_run ? "would add" : "added") + " line " +
                 std::to_string(line_number(plan.line)) + " to " + in_section(plan.section) +
                 " of " + shown(target.cfg) + ": " + plan.text_line);
    if (!window_listed(panel.text, plan.section)) {
        say(out, "note: " + plan.section +
                     " is not listed in [Window Titles]: the simulator "
                     "will not open that window, nor load the gauge");
    }
    return setup_done;
}

int remove(const SetupOptions& options, const PanelTarget& target, SetupFindings* findings,
           std::string* out) {
    LoadedPanel panel;
    if (!load_panel(target, &panel, out) || refuse_alias(target, panel, out)) {
        return setup_not_done;
    }
    // Every line of ours, one after the other.
    std::string text = panel.bytes;
    std::vector<std::string> done;
    const char* verb = options.dry_run ? "would " : "";
    for (;;) {
        const PanelText current = read_panel(text);
        RemovePlan plan = plan_remove(current);
        if (!plan.found) {
            break;
        }
        findings->installed = true;
        done.push_back(std::string(options.dry_run ? "would remove" : "removed") + " line " +
                       std::to_string(line_number(plan.line)) + " from " +
                       in_section(plan.section) + " of " + shown(target.cfg) + ": " +
                       plan.text_line);
        for (const std::string& r : plan.renumbered) {
            done.push_back(std::string(verb) + "renumber in " + in_section(plan.section) + ": " +
                           r);
        }
        text = std::move(plan.text);
    }
    if (done.empty()) {
        say(out, "no engine_start line in " + shown(target.cfg) + "; panel.cfg left as it is");
    } else {
        if (!options.dry_run &&
            (!ready_to_change(target, panel.bytes, out) || !write_panel(target, text, out))) {
            return setup_not_done;
        }
        for (const std::string& line : done) {
            say(out, line);
        }
    }
    const SetupPath gau = find_child(target.folder, "engine_start.gau", FileKind::file);
    if (!gau.empty()) {
        std::string error;
        if (!options.dry_run && !delete_file(gau, &error)) {
            say(out, error);
            return setup_not_done;
        }
        say(out, std::string(options.dry_run ? "would delete " : "deleted ") + shown(gau));
    }
    return setup_done;
}

int check(const SetupOptions& options, const PanelChoice& choice, const PanelTarget& target,
          SetupFindings* findings, std::string* out) {
    std::string problem;
    auto not_ready = [&](const std::string& why) {
        if (problem.empty()) {
            problem = why;
        }
    };
    LoadedPanel panel;
    say(out, "panel.cfg: " + shown(target.cfg));
    if (!load_panel(target, &panel, out)) {
        say(out, "verdict: not ready: the panel.cfg cannot be read");
        return setup_not_done;
    }
    if (!panel.alias.empty()) {
        say(out, "panel.cfg: borrows the panel of " + panel.alias +
                     " (alias= in its [fltsim] section): check that aircraft instead");
        say(out, "verdict: not ready: the panel is " + panel.alias + "'s");
        return setup_not_done;
    }

    const PanelSection* section = nullptr;
    const GaugeEntry* gauge = nullptr;
    if (find_ours(panel.text, &section, &gauge)) {
        findings->installed = true;
        const std::string reason = unread_reason(panel.text, *section, *gauge);
        say(out, "gauge line: " + describe_line(panel.text, *section, *gauge, target.cfg) +
                     (reason.empty() ? ": the simulator reads it"
                                     : ": the simulator will not read it: " + reason));
        if (!reason.empty()) {
            not_ready("the gauge line is not read");
        }
    } else {
        say(out, "gauge line: none in " + shown(target.cfg) + " (engine_setup install adds it)");
        not_ready("the gauge is not installed");
    }

    const SetupPath simulator = find_simulator(choice.aircraft);
    SetupPath module = find_child(target.folder, "engine_start.gau", FileKind::file);
    if (module.empty() && !simulator.empty()) {
        module = find_child(find_child(simulator, "Gauges", FileKind::folder), "engine_start.gau",
                            FileKind::file);
    }
    std::string bytes, shipped, error;
    if (module.empty()) {
        say(out, "module: no engine_start.gau in " + shown(target.folder) +
                     (simulator.empty() ? "" : " nor in the simulator's Gauges folder"));
        not_ready("the simulator finds no engine_start.gau");
    } else if (read_file(module, gau_max_bytes, &bytes, &error) != ReadResult::ok) {
        say(out, "module: " + (error.empty() ? shown(module) + " is too large" : error));
        not_ready("engine_start.gau cannot be read");
    } else {
        const std::string version = module_version(bytes);
        const SetupPath source = shipped_gau(options);
        std::string same;
        if (read_file(source, gau_max_bytes, &shipped, &error) != ReadResult::ok) {
            same = "no engine_start.gau beside engine_setup to compare it with";
        } else if (shipped == bytes) {
            same = "the one shipped with engine_setup";
        } else {
            same = "not the one shipped with engine_setup (" + shown(source) + ")";
        }
        say(out, "module: " + shown(module) + ", version " +
                     (version.empty() ? "unknown (no version resource)" : version) + ", " + same);
    }

    if (simulator.empty()) {
        say(out, "simulator: not found: no folder from " + shown(choice.aircraft) +
                     " up holds a Modules folder");
        not_ready("the simulator's folder is not found");
    } else {
        say(out, "simulator: " + shown(simulator));
        const std::vector<SetupPath> fsuipc = find_fsuipc(simulator);
        if (fsuipc.empty()) {
            say(out, "FSUIPC: not found (no FSUIPC*.dll in " +
                         shown(find_child(simulator, "Modules", FileKind::folder)) +
                         "): the module gives up after six attempts to reach it, and Ctrl+E "
                         "starts nothing");
            not_ready("FSUIPC is missing");
        } else {
            for (const SetupPath& dll : fsuipc) {
                say(out, "FSUIPC: " + shown(dll));
            }
        }
    }
    if (problem.empty()) {
        say(out, "verdict: ready: the simulator will load engine_start and FSUIPC is there");
        return setup_done;
    }
    say(out, "verdict: not ready: " + problem);
    return setup_not_done;
}

} // namespace

int run_setup_command(const SetupOptions& options, std::string* out, SetupFindings* findings) {
    SetupFindings unused;
    findings = findings != nullptr ? findings : &unused;
    const PanelChoice choice =
        choose_panels(path_from_utf8(options.place), options.panel, options.all);
    for (const std::string& line : choice.lines) {
        say(out, line);
    }
    findings->panels = static_cast<int>(choice.targets.size());
    if (choice.targets.empty()) {
        if (options.command == SetupCommand::check) {
            say(out, "verdict: not ready: no panel.cfg chosen");
        }
        return setup_not_done;
    }
    int code = setup_done;
    for (const PanelTarget& target : choice.targets) {
        int result = setup_done;
        if (options.command == SetupCommand::check) {
            result = check(options, choice, target, findings, out);
        } else {
            say(out, "panel.cfg: " + shown(target.cfg));
            result = options.command == SetupCommand::install
                         ? install(options, target, findings, out)
                         : remove(options, target, findings, out);
        }
        code = result > code ? result : code;
    }
    return code;
}

/*
 * Drives the double click: a folder dialog picks an aircraft, and work_on finds its panels and
 * asks for a panel folder or window where one must be chosen. It then dry-runs install and remove
 * to learn what each would do, and offers only the actions that would change something. The chosen
 * action runs for real through run_setup_command, and for_dialog rewords its console text for the
 * dialogs. run_double_click repeats these rounds until the folder dialog is closed or another
 * aircraft is declined.
 */
#include "setup/double_click.h"

#include "setup/command_reads.h"
#include "setup/commands.h"
#include "setup/discovery.h"
#include "setup/last_folder.h"
#include "setup/panel_text.h"
#include "setup/setup_log.h"

namespace {

// Appended to each finished round's text; the outcome dialog's answer to it decides whether
// another folder is asked for.
constexpr const char* another = "\n\nWork on another aircraft?";

// The command line's advice, in the words of the dialogs (which pick panels and windows
// themselves).
const std::pair<const char*, const char*> dialog_words[] = {
    {"; choose one with --panel NAME, or take every one with --all", ""},
    {"; choose one with --window NAME", ""},
    {", or choose another with --window NAME", ", or choose another window"},
    {", or name the simulator with --simulator DIR", ""},
    {" (--gau PATH gives another)", " (it belongs beside engine_setup)"},
    {"; run engine_setup install on that aircraft", "; choose that aircraft"},
    {"; run engine_setup remove on that aircraft", "; choose that aircraft"},
    {"; nothing changed", ""},
};

// Splits on '\n' only. A trailing newline yields no empty last line, and an empty text yields no
// lines.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// The search resumes after the inserted text, so `with` is never searched again: replacing "ab"
// with "abab" in "ab" gives "abab" and stops. An empty `what` changes nothing.
void replace_all(std::string* text, const std::string& what, const std::string& with) {
    for (std::size_t at = text->find(what); !what.empty() && at != std::string::npos;
         at = text->find(what, at + with.size())) {
        text->replace(at, what.size(), with);
    }
}

// One round's place: the aircraft, its panels, and the module beside the program.
struct Place {
    SetupPath aircraft;
    SetupPath shipped; // the engine_start.gau to install
    std::vector<PanelTarget> targets;
};

// A line for a dialog: paths below the aircraft given from its panel folder on
// (panel.2d\panel.cfg), the module's by its name, the aircraft by its name, and the command
// line's advice in the dialogs' words.
std::string for_dialog(std::string line, const Place& place) {
    // The aircraft path with a trailing separator goes first. For example,
    // ...\Plane\panel.2d\panel.cfg becomes panel.2d\panel.cfg; replacing the bare aircraft path
    // first would leave Plane\panel.2d\panel.cfg.
    replace_all(&line, shown(place.aircraft / ""), "");
    replace_all(&line, shown(place.shipped), place.shipped.filename().u8string());
    replace_all(&line, shown(place.aircraft), place.aircraft.filename().u8string());
    for (const auto& [what, with] : dialog_words) {
        replace_all(&line, what, with);
    }
    return line;
}

// The lines of a command's output that begin with `head` (its head taken off), for a dialog.
std::string lines_starting(const std::string& out, const std::string& head, const Place& place) {
    std::string text;
    for (const std::string& line : lines_of(out)) {
        if (line.rfind(head, 0) == 0) {
            text += "  " + for_dialog(line.substr(head.size()), place) + "\n";
        }
    }
    return text;
}

// What a command that ran said; the panel.cfg it worked on only when there were several.
std::string details(const std::string& out, const Place& place) {
    std::string text;
    for (const std::string& line : lines_of(out)) {
        // With one target, the dialog's heading already names its panel.cfg, so those lines are
        // left out.
        if (place.targets.size() > 1 || line.rfind("panel.cfg: ", 0) != 0) {
            text += "  " + for_dialog(line, place) + "\n";
        }
    }
    return text;
}

// What a refused command said, without the lines that name the panel.cfg it worked on.
std::string refusal(const std::string& out, const Place& place) {
    std::string text;
    for (const std::string& line : lines_of(out)) {
        // The "would " lines of a dry run and lines indented by two spaces are dropped too,
        // leaving the command's reasons.
        if (line.rfind("panel.cfg: ", 0) != 0 && line.rfind("would ", 0) != 0 &&
            line.rfind("  ", 0) != 0) {
            text += for_dialog(line, place) + "\n";
        }
    }
    return text;
}

// A panel as it stands, before anything is offered.
struct PanelLook {
    bool installed = false;           // a gauge line of ours
    bool has_main_window = false;     // [Window00] is read by the simulator
    std::vector<std::string> windows; // the windows the simulator reads
};

// A panel.cfg that cannot be read or parsed gives the default look, not installed and with no
// windows, so work_on asks for no window for it. Only windows the simulator reads count toward
// has_main_window.
PanelLook look_at(const PanelTarget& target) {
    PanelLook look;
    std::string bytes, error;
    if (read_file(target.cfg, panel_max_bytes, &bytes, &error) == ReadResult::ok) {
        const PanelText text = read_panel(bytes);
        if (text.problem.empty()) {
            for (const std::string& window : panel_windows(text)) {
                if (window_listed(text, window)) {
                    look.windows.push_back(window);
                    look.has_main_window = look.has_main_window || same_name(window, "Window00");
                }
            }
            for (const PanelSection& section : text.sections) {
                for (const GaugeEntry& gauge : section.gauges) {
                    look.installed = look.installed || gauge.ours;
                }
            }
        }
    }
    return look;
}

// One pass of work_on. Unless the round is cancelled or handed_over, run_double_click shows text
// with icon and keeps code as its return value.
struct Round {
    bool cancelled = false; // back to the folder dialog, with nothing said
    DialogIcon icon = DialogIcon::information;
    std::string text;
    int code = setup_done;
    bool handed_over = false; // engine_setup started again as administrator goes on from here
};

Round cancelled_round() {
    Round round;
    round.cancelled = true;
    return round;
}

// A warning with setup_not_done; no command has run for real when it is used.
Round refused(const std::string& text) {
    return {false, DialogIcon::warning, text, setup_not_done};
}

std::string panel_list(const Place& place) {
    std::string list;
    for (const PanelTarget& target : place.targets) {
        list += (list.empty() ? "" : ", ") + for_dialog(shown(target.cfg), place);
    }
    return list;
}

// Runs the action the user chose and words its outcome, the verdict first.
Round act(SetupOptions options, const std::string& action, const Place& place) {
    // The options arrive from work_on after its dry runs, so dry_run is switched off here to make
    // the change.
    options.dry_run = false;
    std::string out;
    const int code = run_setup_command(options, &out);
    const bool installing = options.command == SetupCommand::install;
    Round round;
    round.code = code;
    if (code != setup_done) {
        round.icon = DialogIcon::error;
        // The verb follows the action's name, so an update is worded as one although it runs
        // install.
        round.text = "Could not " +
                     std::string(action == "Update" ? "update"
                                 : installing       ? "install"
                                                    : "remove") +
                     " in " + panel_list(place) + ":\n\n" + refusal(out, place);
        return round;
    }
    const std::string done = action == "Update" ? "Updated" : installing ? "Installed" : "Removed";
    round.text = done + ": engine_start " + (installing ? "in " : "from ") + panel_list(place) +
                 ".\n\n" + details(out, place);
    if (installing) {
        // What else stands between the gauge and Ctrl+E, in check's words.
        options.command = SetupCommand::check;
        std::string checked;
        // check runs with the install's options, so it looks at the same panels and window; only
        // its not-ready lines are shown.
        if (run_setup_command(options, &checked) != setup_done) {
            round.text +=
                "\nStill to do:\n" + lines_starting(checked, "verdict: not ready: ", place);
        }
    }
    for (const PanelTarget& target : place.targets) {
        // The log is looked for after the command ran, so any log present by then is named.
        const SetupPath log = find_child(target.folder, setup_log_name, FileKind::file);
        round.text += log.empty() ? "" : "\nWritten down in " + for_dialog(shown(log), place) + ".";
    }
    return round;
}

Round work_on(const SetupDialogs& dialogs, const std::string& folder, const std::string& gau) {
    SetupOptions options;
    options.place = folder;
    options.gau = gau;
    // Asked with all set, so every panel the variations use comes back; the choice among them is
    // made below with the user.
    const PanelChoice every = choose_panels(path_from_utf8(folder), "", true);
    Place place{every.aircraft, {}, every.targets};
    place.shipped = shipped_gau(options);
    if (every.targets.empty()) {
        std::string why;
        for (const std::string& line : every.lines) {
            why += for_dialog(line, place) + "\n";
        }
        return refused("Nothing to do here:\n" + why +
                       "\nChoose the aircraft's folder (the one that holds aircraft.cfg), or "
                       "the panel folder itself.");
    }
    if (every.targets.size() > 1) {
        std::vector<std::string> items;
        for (const PanelTarget& target : every.targets) {
            items.push_back(target.folder.filename().u8string());
        }
        // Placed last, so the index just past the panel folders means every panel; any index
        // outside the list cancels.
        items.push_back("All of them");
        const int picked =
            dialogs.pick("The variations of " + place.aircraft.filename().u8string() + " use " +
                             std::to_string(every.targets.size()) +
                             " panel folders. Which one should engine_setup work on?",
                         items);
        if (picked < 0 || picked >= static_cast<int>(items.size())) {
            return cancelled_round();
        }
        if (picked + 1 == static_cast<int>(items.size())) {
            options.all = true;
        } else {
            // The folder name goes to --panel, so the later runs work on the same panel as
            // place.targets.
            options.panel = items[picked];
            place.targets = {every.targets[picked]};
        }
    }

    // A window is asked for only for a panel without our line and without a read [Window00], yet
    // with at least one window the simulator reads.
    bool installed_all = true, installed_any = false;
    for (const PanelTarget& target : place.targets) {
        const PanelLook look = look_at(target);
        installed_all = installed_all && look.installed;
        installed_any = installed_any || look.installed;
        if (look.installed || look.has_main_window || look.windows.empty()) {
            continue;
        }
        // No [Window00] for the gauge: one of the windows the simulator reads.
        if (place.targets.size() > 1) {
            return refused(for_dialog(shown(target.cfg), place) +
                           " has no [Window00], the main window.\n\nChoose " +
                           target.folder.filename().u8string() +
                           " alone, and then pick the window to put the gauge in.");
        }
        const int picked = dialogs.pick(for_dialog(shown(target.cfg), place) +
                                            " has no [Window00], the main window. Pick the "
                                            "window to put the gauge in:",
                                        look.windows);
        if (picked < 0 || picked >= static_cast<int>(look.windows.size())) {
            return cancelled_round();
        }
        options.window = look.windows[picked];
    }

    // The dry runs: the plan of each command, whether it would change anything, and whether the
    // real run would succeed (the plan foresees what it would meet).
    options.dry_run = true;
    options.command = SetupCommand::install;
    std::string would_install, would_remove;
    SetupFindings installing, removing;
    // Both dry runs share the options chosen above; their findings give the files each would
    // change and whether it needs an administrator.
    const bool install_ok = run_setup_command(options, &would_install, &installing) == setup_done;
    options.command = SetupCommand::remove;
    const bool remove_ok = run_setup_command(options, &would_remove, &removing) == setup_done;
    // Installed with other bytes in the module than the one to install: an update.
    const bool stale = installed_all && install_ok && !installing.changed.empty();

    std::vector<std::string> actions;
    std::string text = place.aircraft.filename().u8string() + ": " + panel_list(place) + "\n";
    if (!installed_all) {
        text += installed_any ? "engine_start is in some of these panels, not in all.\n"
                              : "engine_start is not installed.\n";
    } else if (stale) {
        text += "engine_start is installed, but the engine_start.gau there is not the one "
                "beside engine_setup.\n";
    } else if (!install_ok) {
        text += "engine_start is installed, but:\n" + refusal(would_install, place);
    } else {
        text += "engine_start is installed, and up to date.\n";
    }
    // Install is offered when some panel lacks our line, and Update when all have it but the
    // module differs. With every panel installed and current, only Remove can be offered.
    if (install_ok && (!installed_all || stale)) {
        actions.push_back(installed_all ? "Update" : "Install");
        text += "\n" + actions.back() + " would:\n" +
                lines_starting(would_install, "would ", place) +
                lines_starting(would_install, "note: ", place);
    }
    if (remove_ok && !removing.changed.empty()) {
        actions.push_back("Remove");
        text += "\nRemove would:\n" + lines_starting(would_remove, "would ", place);
    }
    if (actions.empty()) {
        // Install's refusal is shown when the panels needed install or an update, otherwise
        // remove's.
        const bool install_refused = !installed_all || stale;
        const std::string why =
            std::string(install_refused ? "engine_start cannot be installed in "
                                        : "engine_start cannot be removed from ") +
            panel_list(place) + ":\n" +
            refusal(install_refused ? would_install : would_remove, place) +
            "\nNothing was changed.";
        const bool needs_admin = install_refused ? installing.needs_admin : removing.needs_admin;
        if (!needs_admin || !dialogs.run_as_administrator) {
            return refused(why);
        }
        // Windows protects the folder: offer engine_setup again with an administrator's rights.
        if (dialogs.offer(why + "\n\nWindows lets only an administrator change this folder.",
                          {"Run as administrator"}) != 0) {
            return cancelled_round();
        }
        if (!dialogs.run_as_administrator()) {
            return {false, DialogIcon::error,
                    "Windows did not start engine_setup as administrator.", setup_not_done};
        }
        Round round;
        // run_double_click returns at once on this, with no outcome dialog.
        round.handed_over = true;
        return round;
    }
    const int chosen = dialogs.offer(text, actions);
    if (chosen < 0 || chosen >= static_cast<int>(actions.size())) {
        return cancelled_round();
    }
    options.command = actions[chosen] == "Remove" ? SetupCommand::remove : SetupCommand::install;
    return act(options, actions[chosen], place);
}

} // namespace

// Returns the code of the last round that showed an outcome, or setup_done if none did; cancelled
// rounds leave it unchanged.
int run_double_click(const SetupDialogs& dialogs, const std::string& gau) {
    int code = setup_done;
    for (;;) {
        std::string folder;
        if (!dialogs.choose_folder(remembered_folder(), &folder)) {
            return code;
        }
        // Remembered before the work, so the next folder dialog starts here even when this round
        // is cancelled or refused.
        remember_folder(path_from_utf8(folder));
        const Round round = work_on(dialogs, folder, gau);
        if (round.cancelled) {
            continue;
        }
        if (round.handed_over) {
            return code;
        }
        code = round.code;
        // The answer to whether to work on another aircraft; no ends the loop with this round's
        // code.
        if (!dialogs.outcome(round.icon, round.text + another)) {
            return code;
        }
    }
}

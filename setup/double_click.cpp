#include "setup/double_click.h"

#include "setup/commands.h"

int run_double_click(const SetupDialogs& dialogs, const std::string& gau) {
    std::string folder;
    if (!dialogs.choose_folder(&folder)) {
        return setup_done;
    }
    SetupOptions options;
    options.command = "check";
    options.place = folder;
    options.gau = gau;
    std::string found;
    SetupFindings findings;
    const int checked = run_setup_command(options, &found, &findings);
    if (findings.panels != 1) {
        // Several panels, an alias, no panel at all: what check says is the whole answer (the
        // command line chooses among panels).
        dialogs.tell(found);
        return checked;
    }
    options.command = findings.installed ? "remove" : "install";
    const std::string question = findings.installed ? "Remove engine_start from this aircraft?"
                                                    : "Install engine_start into this aircraft?";
    if (!dialogs.ask(found + "\n" + question)) {
        return checked;
    }
    std::string done;
    SetupFindings changed;
    const int code = run_setup_command(options, &done, &changed);
    if (changed.needs_admin && dialogs.restart_as_admin &&
        dialogs.ask(done + "\nWindows protects this folder. Start engine_setup again as "
                           "administrator?") &&
        dialogs.restart_as_admin()) {
        return code;
    }
    options.command = "check";
    std::string after;
    run_setup_command(options, &after);
    dialogs.tell(done + "\nNow:\n" + after);
    return code;
}

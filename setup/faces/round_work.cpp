#include "setup/faces/round_work.h"

#include <algorithm>

#include "setup/commands/command_table.h"

// The command run on each job's panel folder, one after the other (each with its own window),
// as one outcome.
CommandOutcome run_jobs(const Work& work, const Action& action, bool dry_run) {
    SetupOptions options = work.options;
    options.command = action.command;
    options.dry_run = dry_run;
    options.replace_newer = action.replace_newer;
    options.remove_any_module = action.remove_any_module;
    CommandOutcome all;
    all.options = options;
    all.choice = work.every;
    for (const Job& job : work.jobs) {
        options.panel = job.target.folder.filename().u8string();
        options.window = job.window;
        const CommandOutcome one = run_command(options);
        all.panels.insert(all.panels.end(), one.panels.begin(), one.panels.end());
        all.code = std::max(all.code, one.code);
    }
    return all;
}

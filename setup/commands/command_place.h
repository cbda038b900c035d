// What install and remove share: the panel a command works on (`Place`), the refusals both make
// (a panel.cfg that cannot be read, another aircraft's panel, one shared with another place), and
// the end of a change: the model judges the plan, the log's block joins it, then it is foreseen
// and (unless dry) applied.
#pragma once

#include <string>
#include <vector>

#include "setup/commands/outcome.h"
#include "aircraft/command_reads.h"

struct Place {
    const SetupOptions& options;
    const PanelChoice& choice;
    const std::string& typed;
    PanelOutcome* outcome;
    const PanelTarget& target() const { return outcome->target; }
};

// Refuses with nothing changed; returns false for the caller to return.
bool refuse(const Place& place, RefusalKind kind, Words said, Words rest = {},
            std::vector<FilePath> paths = {});

// Loads the panel to change; refuses when it cannot.
bool load_to_change(const Place& place, LoadedPanel* panel);

// Install and remove change nothing in a panel another aircraft's alias= borrows: they name the
// panel that is loaded.
bool not_aliased(const Place& place, const LoadedPanel& panel);

// Install and remove change no panel.cfg or panel folder reached by other names too: the change
// would count for every aircraft that shares it, or break the sharing.
bool not_shared(const Place& place);

// The change planned: the model judges it (a change that would not give what the command promises
// is refused with the model's reason), the log's block joins it, then it is foreseen and (unless
// dry) applied.
void run(const Place& place);

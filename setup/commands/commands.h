// engine_setup's three commands, install, check and remove, each run on the panels a place means
// and answering with a record of what it did (a dry run of install or remove plans and foresees
// only). They say nothing themselves: the faces word the record.
#pragma once

#include <string>

#include "setup/commands/outcome.h"

// Each takes the options and the command line as typed (for the panel folder's log).
CommandOutcome install_command(const SetupOptions& options, const std::string& typed);
CommandOutcome check_command(const SetupOptions& options, const std::string& typed);
CommandOutcome remove_command(const SetupOptions& options, const std::string& typed);

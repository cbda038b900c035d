// The console's words for a command's outcome: a line each, in plain words with full paths, and
// the command line's advice (an option to give) where the outcome is a refusal it can mend.
#pragma once

#include <string>

#include "setup/commands/outcome.h"

std::string console_words(const CommandOutcome& outcome);

// Runs one command and words its outcome into `out`; returns its exit code.
int run_setup_command(const SetupOptions& options, std::string* out);

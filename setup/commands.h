// The three commands of engine_setup: install, check and remove. Everything they say goes to
// `out`, a line each, in plain words with full paths.
#pragma once

#include <string>

#include "setup/command_table.h"
#include "setup/setup_log.h"

// Exit codes.
constexpr int setup_done = 0;          // done (check: the gauge will load and FSUIPC is there)
constexpr int setup_not_done = 1;      // refused, failed, or (check) it will not load
constexpr int setup_wrong_command = 2; // a wrong command line

struct SetupOptions {
    SetupCommand command = SetupCommand::check;
    std::string place;     // UTF-8
    std::string panel;     // --panel
    std::string window;    // --window
    std::string gau;       // --gau
    std::string simulator; // --simulator: the simulator's folder, for an aircraft kept elsewhere
    bool all = false;
    bool dry_run = false;
};

// What a command found, for the double-click dialogs.
struct SetupFindings {
    int panels = 0;               // panel.cfg files it worked on (0 when the place chose none)
    bool installed = false;       // a gauge line of ours in one of them
    bool needs_admin = false;     // a change Windows refused in a protected folder
    std::vector<LogFile> changed; // install, remove: the files of the plans (a dry run's too)
    int failures = 0;             // install, remove: changes that failed and were put back
};

// Runs one command; returns its exit code.
int run_setup_command(const SetupOptions& options, std::string* out,
                      SetupFindings* findings = nullptr);

// What a run of engine_setup is asked to do, and how it answers: the command, the place and the
// options, and the exit codes. The commands, the model they read and both faces share these.
#pragma once

#include <string>

#include "aircraft/command_reads.h"

// Exit codes.
constexpr int setup_done = 0;          // done (check: the gauge will load and FSUIPC is there)
constexpr int setup_not_done = 1;      // refused, failed, or (check) it will not load
constexpr int setup_wrong_command = 2; // a wrong command line

enum class SetupCommand { install, check, remove };

// The places the reading looks in (--simulator, --gau) are its AircraftPlaces.
struct SetupOptions : AircraftPlaces {
    SetupCommand command = SetupCommand::check;
    std::string place;        // UTF-8
    std::string panel;        // --panel
    std::string window;       // --window
    bool gau_shipped = false; // `gau` is the module shipped beside the program (the double
                              // click's), not one the user chose: no older over a newer one
    bool all = false;
    bool dry_run = false;
    bool replace_newer = false;     // --replace-newer: install over a newer engine_start.gau
    bool remove_any_module = false; // --remove-any-module: remove takes out a module engine_setup
                                    // did not put there too, keeping a copy of it first
};

// What check noted of a panel, for the faces (the other commands say it in their outcome).
struct SetupFindings {
    bool installed = false; // a gauge line of ours
};

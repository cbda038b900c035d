// engine_setup started by a double click: no command line, and a console of its own that would
// vanish with the program. It asks for the aircraft folder (starting where the last aircraft
// was found), for the simulator's folder where the aircraft is kept outside it, lets the user
// pick among several panel folders (each with the variations that use it) and, for each panel
// with no [Window00], among the windows the simulator reads (each with its title). It offers,
// from the model and dry runs of the commands, what the panels are (check's verdict) and what
// would succeed (Install, Update, Remove; a module engine_setup did not put there is kept unless
// the user asks), mends a refusal in the dialog where it can (another window, another panel,
// the aircraft whose panel an alias borrows), says the outcome once, and offers another
// aircraft. The dialogs are a seam: Windows' own (dialogs_win32.cpp), or a test's script.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "aircraft/program_place.h"

enum class DialogIcon { information, warning, error };

struct SetupDialogs {
    // The folder the user chose (UTF-8), the dialog saying `prompt` and opened at `start` ("" for
    // the desktop); false when cancelled.
    std::function<bool(const std::string& prompt, const std::string& start, std::string* folder)>
        choose_folder;
    // One of `items` picked from a list: its index, or -1 when cancelled.
    std::function<int(const std::string& text, const std::vector<std::string>& items)> pick;
    // The actions that would succeed, as buttons, with a Cancel button after them: the index of
    // the one pressed, or -1 for Cancel. `default_action` is the button Enter presses (-1:
    // Cancel); never one that deletes.
    std::function<int(const std::string& text, const std::vector<std::string>& actions,
                      int default_action)>
        offer;
    // The outcome with its icon, ending in the question whether to go on with another aircraft:
    // true for yes.
    std::function<bool(DialogIcon icon, const std::string& text)> outcome;
    // Starts engine_setup again with an administrator's rights (Windows asks the user), for a
    // folder Windows protects; false when it did not start. Empty where there is no such thing.
    std::function<bool()> run_as_administrator;
};

// Runs the dialogs' rounds until the user cancels the folder dialog or wants no other aircraft;
// `gau` is the module to install ("" for the one beside the program). Started from inside a zip
// (`program`), it says to extract the files first and offers nothing else. Returns the exit code
// of the last thing it did (0 when it did nothing).
int run_double_click(const SetupDialogs& dialogs, const std::string& gau,
                     const ProgramPlace& program = this_program());

// engine_setup started by a double click: no command line, and a console of its own that would
// vanish with the program. It asks for the aircraft folder in a dialog, shows what check finds,
// offers to install (or to remove, when installed) and shows the outcome. The dialogs are a
// seam: Windows' own (dialogs_win32.cpp), or a test's script.
#pragma once

#include <functional>
#include <string>

struct SetupDialogs {
    // The folder the user chose (UTF-8); false when cancelled.
    std::function<bool(std::string* folder)> choose_folder;
    // A question with Yes and No; true for Yes.
    std::function<bool(const std::string& text)> ask;
    // A message with OK.
    std::function<void(const std::string& text)> tell;
    // Starts engine_setup again as administrator, for a folder Windows protects (empty: not
    // offered); false when it did not start.
    std::function<bool()> restart_as_admin;
};

// Runs the dialogs' round; `gau` is the module to install ("" for the one beside the program).
// Returns the exit code of what it did (0 when the user cancelled).
int run_double_click(const SetupDialogs& dialogs, const std::string& gau);

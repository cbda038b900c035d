// Where the double click's folder dialog starts: the folder that holds the last aircraft used,
// kept for each user in engine_setup\last_folder.txt in the user's settings folder (%APPDATA%
// on Windows; natively $XDG_CONFIG_HOME, else ~/.config).
#pragma once

#include <string>

#include "aircraft/file_words.h"

// engine_setup's folder in the user's settings folder (settings_root), made when `make` and it
// is not there; empty when the environment names no settings folder.
FilePath settings_folder(bool make);

// The remembered folder (UTF-8); empty when none is remembered or it is no longer there.
std::string remembered_folder();

// Remembers the folder that holds the aircraft at `place` (an aircraft folder, one of its panel
// folders, or a panel.cfg); nothing when no aircraft is found there. A folder that cannot be
// written to leaves the old one remembered: nothing depends on it.
void remember_folder(const FilePath& place);

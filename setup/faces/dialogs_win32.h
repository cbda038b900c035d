// The double click's dialogs on Windows: the standard folder dialog, and one dialog of text, an
// optional list and buttons for the rest.
#pragma once

#include "setup/faces/double_click.h"

SetupDialogs windows_dialogs();

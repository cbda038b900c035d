// The double click's dialogs on Windows: the standard folder dialog and message boxes.
#pragma once

#include "setup/faces/double_click.h"

SetupDialogs windows_dialogs();

// The double click's dialogs on Windows: the standard folder dialog and message boxes.
#pragma once

#include "setup/double_click.h"

SetupDialogs windows_dialogs();

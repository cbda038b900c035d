// The double click's dialogs on Windows: the standard folder dialog and message boxes.
#pragma once

#include "setup/double_click.h"

#include <string>

SetupDialogs windows_dialogs();

// Text between UTF-8 and Windows' wide characters.
std::wstring wide_text(const std::string& text);
std::string utf8_text(const wchar_t* text);

// Text between UTF-8, as the programs keep it, and UTF-16, as Windows' wide calls take it; and
// Windows' words for an error code, in UTF-8. Windows only. A byte that is not UTF-8 (a
// panel.cfg's own, in a message) becomes U+FFFD rather than stopping the text.
#pragma once

#include <string>
#include <string_view>

std::wstring wide_text(std::string_view text);

// `length` characters of `text`, or up to its terminator when -1.
std::string utf8_text(const wchar_t* text, int length = -1);

// Windows' own words for an error code, without the line end; "error N" when it has none.
std::string windows_words(unsigned long code);

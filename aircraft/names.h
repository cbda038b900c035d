// Names matched as Windows matches file names: in any case. Used for files and folders in both
// builds, and for panel.cfg's section and key names.
#pragma once

#include <string_view>

// Whether `a` and `b` are the same name in any case: ASCII letters, and the letters of the
// Latin-1 supplement, Latin Extended-A, Greek and Cyrillic written in UTF-8. Any other byte
// matches itself only.
bool same_name(std::string_view a, std::string_view b);

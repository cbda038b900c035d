// Names in a folder as the simulator matches them: in any case, in both builds (natively
// Panel/PANEL.CFG finds panel/panel.cfg), on the listing of files/folders.h.
#pragma once

#include <string_view>

#include "files/folders.h"
#include "aircraft/file_words.h"

// The entry of `folder` named `name` in any case, of the kind asked for; an empty path if none.
FilePath find_child(const FilePath& folder, std::string_view name, FileKind kind);

// An absolute path with each name that is not on the disk as written replaced by the entry that
// matches it in any case, as far as one does.
FilePath match_case(const FilePath& path);

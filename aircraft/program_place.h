// Where engine_setup or engine_bench was started from, as a double click judges it: Explorer runs a
// program double-clicked inside a zip from a temporary folder of its own (…\Temp\Temp1_name.zip\),
// without the files beside it in the zip, so the engine_start.gau to install is not there.
#pragma once

#include <string>

#include "files/file_path.h"

struct ProgramPlace {
    FilePath folder; // the program's own folder
    FilePath temp;   // the user's folder for temporary files; empty when none is named
};

// The running program's.
ProgramPlace this_program();

// Whether the program runs from inside a zip: no engine_start.gau to install (`gau`, else the
// one beside the program), and the program in the temporary folder or in a folder that looks
// like a zip's ("name.zip" in its path).
bool started_inside_zip(const ProgramPlace& program, const std::string& gau);

// The bench's output files (chart, CSV, JSON), written whole or not at all (write_whole): the
// text goes to a temporary file beside the target, which then takes the target's place.
#pragma once

#include <string>

// Whether `path` can be written: its folder takes a new file, and a file already there can be
// replaced. Answers false with one line naming the path in `error`. Leaves nothing behind.
bool output_writable(const std::string& path, std::string* error);

// Writes `text` to `path` through the temporary file. On failure the target is as it was, no
// temporary file is left, and `error` names the path.
bool write_output_file(const std::string& path, const std::string& text, std::string* error);

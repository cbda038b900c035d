// The bench program's command line.
#pragma once

#include <string>

#include "bench/scenario.h"

struct BenchOptions {
    ScenarioOptions scenario;
    std::string chart = "chart.svg"; // where the SVG goes; empty: no chart
    bool quiet = false;              // the summary only, no timeline
};

// Parses the command line. Answers -1 to go on with `out` filled; otherwise the exit code,
// with what to print in `message` (the help text for 0, the reason for an error otherwise).
int parse_options(int argc, const char* const* argv, BenchOptions* out, std::string* message);

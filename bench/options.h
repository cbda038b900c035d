// The bench program's command line.
#pragma once

#include <string>

#include "bench/csv_out.h"
#include "bench/records.h"

struct BenchOptions {
    ScenarioOptions scenario;
    std::string chart = "chart.svg"; // where the SVG goes; empty: no chart
    std::string csv;                 // where the steps go as CSV; empty: nowhere
    std::string json;                // where the summary goes as JSON; empty: nowhere
    CsvStyle csv_style;              // the CSV's separator and decimal mark
    bool quiet = false;              // the summary only, no timeline
    std::string aircraft;            // what --aircraft read of the user's aircraft, to print
};

// Parses the command line (a path alone, as Explorer gives a program something dropped on it,
// is --aircraft on it) ("/?" asks for the help as --help does). Answers -1 to go on with `out`
// filled; otherwise the exit code, with what to print in `message` (the help text for 0, the reason
// for an error otherwise). An output file that cannot be written is such an error, found before any
// run.
int parse_options(int argc, const char* const* argv, BenchOptions* out, std::string* message);

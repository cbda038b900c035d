// A run's module steps as CSV (RFC 4180, CR LF line ends, a header row), for a spreadsheet: one
// row per step of the module with its time, in seconds of simulator time since the start command
// (to the millisecond, negative before it, as the timeline counts), and, per engine of the
// aircraft, the 0x3B30-family speed, the phase and stage as the bench reads them off the
// module's interfaces, whether it fires and whether it runs; then EnergR. Numbers carry the
// style's decimal mark whatever the locale; the speeds and EnergR have as many digits as it takes
// to read back the same double.
#pragma once

#include <string>

#include "bench/records.h"

// How the fields are separated and the decimals marked. A spreadsheet set to a comma-decimal
// locale splits a CSV it opens at semicolons and reads "0,5" as a half: for it, ';' and ','.
struct CsvStyle {
    char separator = ',';
    char decimal_mark = '.';
};

// The style that goes with a separator: ',' with a decimal point, ';' with a decimal comma.
CsvStyle csv_style_for(char separator);

std::string steps_csv(const ScenarioOptions& options, const ScenarioResult& result,
                      CsvStyle style = {});

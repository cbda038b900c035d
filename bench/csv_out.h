// A run's module steps as CSV (RFC 4180, CR LF line ends, a header row), for a spreadsheet: one
// row per step of the module with the simulator time and, per engine of the aircraft, the
// 0x3B30-family speed, the phase and stage as the bench reads them off the module's
// interfaces, whether it fires and whether it runs; then EnergR. Numbers carry a dot whatever
// the locale, with as many digits as it takes to read back the same double.
#pragma once

#include <string>

#include "bench/records.h"

std::string steps_csv(const ScenarioOptions& options, const ScenarioResult& result);

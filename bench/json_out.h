// A run's summary as one JSON object: per engine its phase-1 start, times to fire and to run
// after the command, phase-3 end and state at the end; for the whole start the order, the
// simulated time, the FSUIPC messages and bytes and the key events. Times are simulator
// seconds; a time that never came is null.
#pragma once

#include <string>

#include "bench/records.h"

std::string summary_json(const ScenarioOptions& options, const ScenarioResult& result);

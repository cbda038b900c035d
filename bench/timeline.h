// The readable side of a run: one line per timeline entry, and the summary after it.
#pragma once

#include <string>

#include "bench/records.h"

// The readable summary after the timeline.
std::string scenario_summary(const ScenarioOptions& options, const ScenarioResult& result);
// One timeline line.
std::string timeline_line(const TimelineEntry& e);

// The readable side of a run: one line per timeline entry, and the summary after it. Times count
// from the start command.
#pragma once

#include <string>

#include "bench/records.h"
#include "bench/scenario.h"

// The line above the timeline: which clock its times are on.
std::string timeline_heading(const ScenarioOptions& options);
// The readable summary after the timeline.
std::string scenario_summary(const ScenarioOptions& options, const ScenarioResult& result);
// One timeline line.
std::string timeline_line(const TimelineEntry& e);

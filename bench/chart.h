// The chart of a run as SVG: every engine's speed value over time, the phases and stages the
// module took it through, and EnergR.
#pragma once

#include <string>

#include "bench/records.h"

// The chart: speeds, phases and EnergR over time, as SVG.
std::string chart_svg(const ScenarioOptions& options, const ScenarioResult& result);

// One simulated engine start around the module: the stand-in simulator (host), the stand-in
// FSUIPC (peer) and one engine model per engine. The same code runs in both builds; in the
// win32 build the module is the real .gau.
//
// The bench sees the module only through its interfaces, as a simulator would. Phases and
// stages in the timeline are read off what the module does (standin/reader.h): which offsets it
// reads and writes in each exchange, which key events it raises, when it sets EnergR.
#pragma once

#include <functional>

#include "bench/records.h"

// The simulator time of the start command: the first periodic call at or after
// `options.start_at`. Every time the bench shows counts from it.
double command_time(const ScenarioOptions& options);

// Runs the scenario. `on_entry`, when given, sees each timeline entry as it happens;
// `on_sample` each sample, right after the periodic call it follows.
ScenarioResult run_scenario(const ScenarioOptions& options,
                            const std::function<void(const TimelineEntry&)>& on_entry = {},
                            const std::function<void(const Sample&)>& on_sample = {});

// The small engine world of the fault suite, the fuzz target and the benchmark: four engines,
// each of which fires once the speed the module writes to it passes 150 (its firing word in the
// add-on's memory reads 1 from then on) and runs a number of calls after that (its running
// variable in the host reads 1.0).
#pragma once

#include "standin/numbers.h"

struct EngineWorld {
    int calls_to_run;                    // calls from firing until running
    int firing_since[world_engines + 1]; // the call at which engine n fired; 0 while it has not
};

extern EngineWorld g_engine_world;

// No engine fired; each runs `calls_to_run` calls after it fires.
void engine_world_reset(int calls_to_run);
// The world as call number `call` is about to be made, before the host's periodic call.
void engine_world_tick(int call);

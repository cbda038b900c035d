// The simulated aircraft of a bench run: one engine model per engine, what the add-on shows of
// the engines (each one's firing word and speed at its offsets, put into the add-on's memory
// before it serves a block; the speed the module writes at an engine's 0x3B30-family offset,
// handed to that engine), and their running values in the host.
#pragma once

#include "bench/engine_model.h"
#include "bench/records.h"

struct Aircraft {
    int engines;
    EngineModel engine[5]; // entry n is engine n; entry 0 unused
};

// The aircraft the options describe, its engines at rest or running as they say.
Aircraft aircraft_make(const ScenarioOptions& options);

// From now on the add-on shows the aircraft's engines and hands them the speeds written; until
// aircraft_detach.
void aircraft_attach(Aircraft* aircraft);
void aircraft_detach();

// Every engine's running value into the host (0.0 for engines the aircraft lacks).
void aircraft_publish_running(const Aircraft& aircraft);

// Moves every engine on by `dt` seconds, ending at simulator time `now`; `changes[n]` is what
// happened to engine n. The running values follow.
void aircraft_advance(Aircraft* aircraft, double now, double dt, EngineChange changes[5]);

bool aircraft_all_running(const Aircraft& aircraft);

// The bench's piston engine: a small model of our own that stands where the simulator's engine
// would. The module cranks it by writing a speed to the engine's 0x3B30-family offset; once
// that written speed has stayed above the firing speed for the firing delay, the engine fires
// (its 0x0894-family value turns nonzero), its own speed rises toward idle and is what the
// 0x3B30 family reads back, and after the run-up delay it runs (its running variable 1.0).
#pragma once

struct EngineParams {
    double firing_speed = 60.0; // written speed the engine needs to fire (0x3B30 units)
    double firing_delay = 0.5;  // seconds the written speed must stay above firing_speed
    double idle = 600.0;        // the speed it settles at on its own once fired
    double rise_time = 0.5;     // time constant of its own speed toward idle (and, stopped, 0)
    double run_up = 2.0;        // seconds from firing until it runs
    bool never_fires = false;   // a dead engine: cranked as long as the module likes
    double stops_at = -1.0;     // simulator time at which it stops running; negative: never
    bool running_at_start = false;
};

struct EngineModel {
    EngineParams p;
    double written;     // latest speed the module wrote to the 0x3B30 family
    double speed;       // what the 0x3B30 family reads back
    double above;       // seconds the written speed has stayed above the firing speed
    double since_fired; // seconds since it fired
    bool fired;         // the 0x0894-family value is nonzero
    bool running;       // the running variable is 1.0
    bool stopped;       // it has stopped running (at stops_at) and not fired again since
    int writes;         // speed writes received
};

// An engine at rest, or one already running at idle.
EngineModel engine_make(const EngineParams& params);

// The module wrote `value` to the engine's 0x3B30-family offset.
void engine_write_speed(EngineModel* e, double value);

// What happened in one interval of simulator time, for the bench's timeline.
struct EngineChange {
    bool fired;
    bool ran;
    bool stopped;
};

// Moves the engine on by `dt` seconds, ending at simulator time `now`.
EngineChange engine_advance(EngineModel* e, double now, double dt);

// The 16-bit value the 0x0894 family reads.
inline unsigned engine_firing_word(const EngineModel& e) {
    return e.fired ? 1u : 0u;
}

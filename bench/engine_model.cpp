#include "bench/engine_model.h"

#include <cmath>

namespace {
// Timers add up steps of 1/rate s; a hair of slack keeps a delay of exactly k steps at k.
constexpr double timer_slack = 1e-9;
} // namespace

EngineModel engine_make(const EngineParams& params) {
    EngineModel e{};
    e.p = params;
    if (params.running_at_start) {
        e.fired = true;
        e.running = true;
        e.speed = params.idle;
        e.since_fired = params.run_up;
    }
    return e;
}

void engine_write_speed(EngineModel* e, double value) {
    ++e->writes;
    e->written = value;
    if (!e->fired) {
        // The starter drives a dead engine: it turns at what the module writes.
        e->speed = value;
        e->stopped = false;
    }
}

EngineChange engine_advance(EngineModel* e, double now, double dt) {
    EngineChange change{};
    if (!(dt > 0.0)) {
        return change;
    }
    if (e->fired && e->p.stops_at >= 0.0 && now + timer_slack >= e->p.stops_at &&
        now - dt < e->p.stops_at) {
        e->fired = false;
        e->running = false;
        e->stopped = true;
        e->above = 0.0;
        e->written = 0.0;
        change.stopped = true;
    }
    if (!e->fired) {
        if (e->stopped) {
            e->speed *= std::exp(-dt / e->p.rise_time); // winding down
        }
        if (!e->p.never_fires && e->written > e->p.firing_speed) {
            e->above += dt;
            if (e->above + timer_slack >= e->p.firing_delay) {
                e->fired = true;
                e->since_fired = 0.0;
                e->speed = e->written;
                e->stopped = false;
                change.fired = true;
            }
        } else {
            e->above = 0.0;
        }
        return change;
    }
    e->speed += (e->p.idle - e->speed) * (1.0 - std::exp(-dt / e->p.rise_time));
    e->since_fired += dt;
    if (!e->running && e->since_fired + timer_slack >= e->p.run_up) {
        e->running = true;
        change.ran = true;
    }
    return change;
}

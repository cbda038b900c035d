/*
 * Keeps the per-engine stage state as plain functions over a tracker made by stages_start. An
 * arming event puts engines 1 to 4 back to idle and unheld, any work stamps last_activity and
 * clears the idle note, and held is set by stages_hold and cleared by a new stage.
 */
#include "bench/stages.h"

StageTracker stages_start() {
    StageTracker t{};
    // -1 means nothing has happened yet; stages_idle_step still answers false until an arming
    // event sets armed_seen.
    t.last_activity = -1;
    return t;
}

bool stages_enter(StageTracker* t, int n, Stage s) {
    // Entering the same stage still counts as a change when the engine was held, so a resumed
    // engine is reported again.
    if (t->stage[n] == s && !t->held[n]) {
        return false;
    }
    t->stage[n] = s;
    t->held[n] = false;
    return true;
}

void stages_worked(StageTracker* t, double time) {
    t->last_activity = time;
    t->idle_noted = false;
}

void stages_armed(StageTracker* t, double time) {
    t->armed_seen = true;
    stages_worked(t, time);
    for (int n = 1; n <= 4; ++n) {
        t->held[n] = false;
        t->stage[n] = Stage::idle;
    }
}

void stages_phase1_reads(StageTracker* t, int n, double time) {
    stages_worked(t, time);
    if (stage_phase(t->stage[n]) != 1) {
        t->stage[n] = Stage::idle;
    }
}

void stages_phase3_step(StageTracker* t, int n, double time, bool running) {
    // A step that comes before running_in restarts the count, so only this phase 3's running steps
    // reach phase3_running_steps (360).
    if (t->stage[n] != Stage::running_in) {
        t->running_steps[n] = 0;
    }
    t->phase3_end[n] = time;
    t->running_steps[n] += running;
}

bool stages_phase3_over(const StageTracker& t, int n, bool all_running) {
    return t.stage[n] == Stage::running_in && !t.held[n] &&
           (t.running_steps[n] >= phase3_running_steps || all_running);
}

bool stages_idle_step(StageTracker* t, double time) {
    if (t->last_activity == time || !t->armed_seen || t->idle_noted) {
        return false;
    }
    t->idle_noted = true;
    return true;
}

bool stages_hold(StageTracker* t, int n) {
    if (t->stage[n] == Stage::idle || t->held[n]) {
        return false;
    }
    t->held[n] = true;
    return true;
}

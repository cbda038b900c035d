// The tracker of the stages an engine goes through as the module shows them: which stage each
// engine is in, whether the module stopped stepping it short of the end of its phase 3, its
// running phase-3 steps, its latest phase-3 step, and whether the module has come to work on no
// engine. State only: the narration (bench/narration.h) tells it in words.
#pragma once

#include "standin/reader.h"

constexpr int phase3_running_steps = 360; // a phase 3 ends after this many steps running

struct StageTracker {
    Stage stage[5];       // entry n is engine n
    bool held[5];         // the module stopped stepping the engine before its phase 3 ended
    int running_steps[5]; // phase-3 steps seen with the engine running
    double phase3_end[5]; // the engine's latest phase-3 step
    bool armed_seen;      // an arming key event was raised
    bool idle_noted;      // a step that worked on no engine was noted since the latest activity
    double last_activity; // the latest time the module worked on an engine or armed; -1: never
};

StageTracker stages_start();

// Engine n enters stage `s`, no longer held. Answers false, changing nothing, when it is in that
// stage already and not held.
bool stages_enter(StageTracker* t, int n, Stage s);

// The module worked on an engine at `time`.
void stages_worked(StageTracker* t, double time);

// An arming event at `time`: every engine goes back to idle, none held.
void stages_armed(StageTracker* t, double time);

// The phase-1 reads of engine n at `time`: outside phase 1 its stage comes with the writes.
void stages_phase1_reads(StageTracker* t, int n, double time);

// A phase-3 step of engine n at `time`, with the engine running or not (before it enters the
// running-in stage): a fresh phase 3 counts its running steps from 0.
void stages_phase3_step(StageTracker* t, int n, double time, bool running);

// Whether engine n's phase 3 is over at a step that raised no phase-2/3 event for it: it ran its
// running steps, or every engine runs. A phase 3 that stops short of both was stopped from
// outside (the second start key).
bool stages_phase3_over(const StageTracker& t, int n, bool all_running);

// A step at `time` in which the module worked on no engine, once armed. Answers true the first
// time since the latest activity.
bool stages_idle_step(StageTracker* t, double time);

// The module no longer steps engine n. Answers true when it was in a stage and not held yet.
bool stages_hold(StageTracker* t, int n);

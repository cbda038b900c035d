// The narration of a run: what the module does, read off its interfaces by standin/reader.h and
// told as timeline entries, beside the engine models it moves. The scenario (bench/scenario.cpp)
// drives the run and asks the narrator to look after every call into the module.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bench/engine_model.h"
#include "standin/reader.h"
#include "bench/scenario.h"

struct EventRun {
    uint32_t event;
    int count;
    double first, last;
};

struct Narrator {
    const ScenarioOptions& o;
    ScenarioResult& r;
    const std::function<void(const TimelineEntry&)>& sink;
    EngineModel engine[5];
    Stage stage[5];
    bool held[5];         // the module stopped stepping the engine before its phase 3 ended
    int running_steps[5]; // phase-3 steps seen with the engine running
    bool armed_seen;      // an arming key event was raised
    bool idle_noted;      // "nothing to do" said since the latest activity
    double last_activity;
    double energr;
    int energr_sets;
    uint32_t exchanges_seen;
    bool opened_noted;
    bool stepped; // a sequencer step since the latest sample
    std::vector<EventRun> runs;

    Narrator(const ScenarioOptions& options, ScenarioResult& result,
             const std::function<void(const TimelineEntry&)>& on_entry)
        : o(options), r(result), sink(on_entry), engine{}, stage{}, held{}, running_steps{},
          armed_seen(false), idle_noted(false), last_activity(-1), energr(0), energr_sets(0),
          exchanges_seen(0), opened_noted(false), stepped(false) {}

    // What the simulator does: the repeats of key events so far are said first.
    void act(double t, const std::string& text);

    void say(double t, int n, const std::string& text);

    // ---- key events, repeats folded into one line -------------------------------------------
    void close_run(size_t i);

    void close_runs(int engine_only);

    void raised(double t, uint32_t event);

    // ---- phases as the module shows them ----------------------------------------------------
    void set_stage(double t, int n, Stage s, const std::string& detail = {});

    void worked_on(double t, int n);

    void exchange(double t, const ReadExchange& x, bool* phase2_read, bool* phase2_wrote);

    // Everything the module did since the previous look. `step` tells whether a sequencer
    // step ran (the module refreshes the engine count once per step).
    void observe(double t);

    bool all_running() const;

    void after_step(double t);

    // ---- the engines ------------------------------------------------------------------------
    void advance_engines(double t, double dt);

    void publish_running();

    void sample(double t);
};

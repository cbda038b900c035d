// The narration of a run: what the module does, read off its interfaces by standin/reader.h,
// followed by the stage tracker (bench/stages.h) and told in words as timeline entries, beside
// what the aircraft's engines do. The scenario (bench/scenario.cpp) drives the run and asks the
// narrator to look after every call into the module.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bench/aircraft.h"
#include "bench/records.h"
#include "bench/stages.h"
#include "standin/reader.h"

struct EventRun {
    uint32_t event;
    int count;
    double first, last;
};

struct Narrator {
    const ScenarioOptions& o;
    ScenarioResult& r;
    const std::function<void(const TimelineEntry&)>& sink;
    Aircraft& aircraft;
    double
        command_at; // the simulator time of the start command, which every time shown counts from
    StageTracker stages;
    double energr;
    int energr_sets;
    uint32_t exchanges_seen;
    bool opened_noted;
    bool stepped; // a sequencer step since the latest sample
    std::vector<EventRun> runs;

    Narrator(const ScenarioOptions& options, ScenarioResult& result,
             const std::function<void(const TimelineEntry&)>& on_entry, Aircraft& plane,
             double command_time)
        : o(options), r(result), sink(on_entry), aircraft(plane), command_at(command_time),
          stages(stages_start()), energr(0), energr_sets(0), exchanges_seen(0), opened_noted(false),
          stepped(false) {}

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

    void after_step(double t);

    // ---- the engines ------------------------------------------------------------------------
    // The aircraft moved on to `t` by `dt`, told.
    void advance_engines(double t, double dt);

    void sample(double t);
};

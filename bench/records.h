// The records of a bench run: what it was asked to do (the options), and what it saw (the
// timeline, the samples and the summary). The run fills them; the timeline, the summary, the
// chart, the CSV and the JSON read them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/engine_model.h"
#include "standin/reader.h"

enum class StartCommand { ctrl_e, key_event };
// How Ctrl+E reaches the module: handed straight to its keyboard hook procedure, or typed as
// real keyboard input (under Windows SendInput into a focused window of the bench's own, which
// could reach another program's window if the bench's desktop were the user's).
enum class KeyInput { hook, typed };
enum class FsuipcMode { present, absent, refusing, too_old };

struct ScenarioOptions {
    int engines = 4;
    EngineParams engine[5]; // entry n is engine n; entry 0 unused
    StartCommand command = StartCommand::key_event;
    KeyInput keys = KeyInput::hook;
    double rate = 36.0;        // periodic callbacks per simulator second
    double start_at = 1.0;     // simulator time of the start command
    double time_limit = 180.0; // simulator seconds at most
    double tail = 1.0;         // seconds simulated after the sequence is over
    double arm_check = 0.0;    // value of variable 0x16C
    FsuipcMode fsuipc = FsuipcMode::present;
    double second_start_key_at = -1.0; // negative: no start keys
    std::string module_path;           // win32: the .gau; empty: beside the program
    // An aircraft of the user's (--aircraft), when the bench flies one: its variation's title
    // (else its folder's name) and its panel folder, and its engines as engine_setup check says
    // them. Empty: the bench's own aircraft.
    std::string aircraft_title;
    std::string panel_folder;
    std::string engines_said;
};

// "Twin Piston (panel)": the aircraft flown; empty for the bench's own.
std::string aircraft_name(const ScenarioOptions& options);

struct TimelineEntry {
    double t;     // simulator time
    double since; // seconds of simulator time since the start command; negative before it
    int engine;   // 0: not one engine's
    std::string text;
};

struct Sample {
    double t;
    bool step;       // the module made a sequencer step in this call
    double speed[5]; // what each engine's 0x3B30 family holds
    Stage stage[5];  // as the bench reads the module
    double energr;   // EnergR's value
    bool fired[5];
    bool running[5];
};

struct EngineSummary {
    double phase1_at = -1; // simulator times; -1: never
    double fired_at = -1;
    double running_at = -1;
    double phase3_at = -1;
    double phase3_end = -1; // the last phase-3 step
    Stage last_stage = Stage::idle;
    double last_step_at = -1; // latest step the module worked on it
    bool running = false;     // at the end
};

struct ScenarioResult {
    bool ok = false; // the bench ran (module loaded, keyboard usable); says nothing of the start
    std::string error;
    double command_at = -1;
    double end_time = 0; // simulator time at the end
    double over_at = -1; // the sequence ended (every engine runs and the module stopped)
    bool time_limit_hit = false;
    std::string nothing_started; // why the start command started no engine; empty: it did
    EngineSummary engine[5];
    std::vector<int> run_order;  // engines in the order they came to run
    std::vector<int> work_order; // engines in the order the module began phase 1 on them
    uint32_t exchanges = 0;      // FSUIPC messages
    uint64_t record_bytes = 0;   // their record bytes
    long long key_events = 0;    // key events the module raised
    int energr_sets = 0;
    int peer_violations = 0;
    std::string peer_violation;
    std::vector<TimelineEntry> timeline;
    std::vector<Sample> samples;
};

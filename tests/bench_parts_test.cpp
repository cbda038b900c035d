// The bench's own parts: the engine model, the command line and the chart.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>

#include "bench/options.h"
#include "bench/chart.h"
#include "bench/scenario.h"
#include "bench/timeline.h"
#include "module/start_state.h"

namespace {

// ---- Engine model -------------------------------------------------------------------------

constexpr double dt = 1.0 / 36;

// Advances `e` by `seconds` in steps of dt from `*now`; answers the first time it fired.
double advance(EngineModel* e, double* now, double seconds, bool* fired = nullptr) {
    // -1 stands for "did not fire" because a real firing time is never negative: `now` is advanced
    // before each step, so the earliest time recorded is the starting time plus one dt.
    double fired_at = -1;
    // Rounds to the nearest whole step rather than truncating. For example, 17 * dt / dt can come
    // out just under 17, and 0.4 s gives 14.4 steps; adding 0.5 makes these 17 and 14 steps.
    const int steps = static_cast<int>(seconds / dt + 0.5);
    for (int i = 0; i < steps; ++i) {
        *now += dt;
        // Only the first step that reports firing sets `fired_at`. Later steps leave it alone, so
        // the answer is the earliest firing within this call.
        if (engine_advance(e, *now, dt).fired && fired_at < 0) {
            fired_at = *now;
        }
    }
    // `*fired` is overwritten on every call and reflects only this call's steps. That is why each
    // EXPECT in the tests below judges just the advance right before it.
    if (fired != nullptr) {
        *fired = fired_at >= 0;
    }
    return fired_at;
}

// At 36 steps a second, 0.5 s is 18 steps. The delay counts from the first step above 61, so 17
// steps do not fire the engine and the 18th does. The first 2 s at exactly 60 never start the
// count.
TEST(EngineModel, FiresAfterTheDelayAboveFiringSpeed) {
    EngineModel e = engine_make(EngineParams{});
    double now = 0;
    engine_write_speed(&e, 60.0); // at the firing speed is not above it
    bool fired = false;
    advance(&e, &now, 2.0, &fired);
    EXPECT_FALSE(fired);
    EXPECT_EQ(e.speed, 60.0); // the starter turns it at the written speed
    engine_write_speed(&e, 61.0);
    advance(&e, &now, 17 * dt, &fired); // one step short of 0.5 s
    EXPECT_FALSE(fired);
    advance(&e, &now, dt, &fired);
    EXPECT_TRUE(fired);
    EXPECT_EQ(engine_firing_word(e), 1u);
    EXPECT_FALSE(e.running);
}

// The engine spends 14 steps above firing speed, then one step at 10, then 14 more. Without a
// restart those 28 steps (0.78 s) would have fired it. With the restart, only the 7 steps of the
// final 0.2 s push the second stretch to 21 steps, past 0.5 s.
TEST(EngineModel, DroppingBelowFiringSpeedRestartsTheDelay) {
    EngineModel e = engine_make(EngineParams{});
    double now = 0;
    bool fired = false;
    engine_write_speed(&e, 100.0);
    advance(&e, &now, 0.4, &fired);
    engine_write_speed(&e, 10.0);
    advance(&e, &now, dt, &fired);
    engine_write_speed(&e, 100.0);
    advance(&e, &now, 0.4, &fired);
    EXPECT_FALSE(fired);
    advance(&e, &now, 0.2, &fired);
    EXPECT_TRUE(fired);
}

// The engine fires at step 18 (about 0.5 s), so `now` is about 0.61 after the first advance. The
// later checks fall about 1.1 s and 1.7 s after firing. These bracket the 1.5 s `run_up` between
// "not yet running" and "running".
TEST(EngineModel, OwnSpeedRisesTowardIdleThenRuns) {
    EngineParams p;
    p.idle = 700;
    p.run_up = 1.5;
    EngineModel e = engine_make(p);
    double now = 0;
    engine_write_speed(&e, 200.0);
    advance(&e, &now, 0.6);
    ASSERT_TRUE(e.fired);
    engine_write_speed(&e, 50.0); // the module's writes no longer drive a firing engine
    advance(&e, &now, 1.0);
    EXPECT_GT(e.speed, 600.0);
    EXPECT_LT(e.speed, 700.0);
    EXPECT_FALSE(e.running);
    advance(&e, &now, 0.6);
    EXPECT_TRUE(e.running);
    advance(&e, &now, 10.0);
    EXPECT_NEAR(e.speed, 700.0, 0.01);
}

// The first half shows that an engine set never to fire just holds whatever speed the starter
// writes, even far above firing speed. The second half shows an engine that runs at start and
// stops at 2.0 s: 1.9 s is 68 steps (about 1.89 s), and 0.2 s more crosses 2.0 s.
TEST(EngineModel, NeverFiresAndStopsLater) {
    EngineParams dead;
    dead.never_fires = true;
    EngineModel e = engine_make(dead);
    double now = 0;
    engine_write_speed(&e, 5000.0);
    advance(&e, &now, 30.0);
    EXPECT_FALSE(e.fired);
    EXPECT_EQ(e.speed, 5000.0);

    // An engine that stopped by `stops_at` winds down and can be cranked to fire again, just like
    // a fresh one.
    EngineParams p;
    p.running_at_start = true;
    p.stops_at = 2.0;
    EngineModel s = engine_make(p);
    now = 0;
    EXPECT_TRUE(s.running);
    EXPECT_EQ(s.speed, p.idle);
    advance(&s, &now, 1.9);
    EXPECT_TRUE(s.running);
    advance(&s, &now, 0.2);
    EXPECT_FALSE(s.running);
    EXPECT_EQ(engine_firing_word(s), 0u);
    advance(&s, &now, 5.0);
    EXPECT_LT(s.speed, 1.0); // winds down
    // Cranked again, it fires again.
    engine_write_speed(&s, 100.0);
    advance(&s, &now, 1.0);
    EXPECT_TRUE(s.fired);
}

// ---- Command line -------------------------------------------------------------------------

int parse(std::vector<const char*> args, BenchOptions* out, std::string* message) {
    // `parse_options` expects argv[0] to be the program name, so one is put in front. From these
    // tests, -1 means "go on and run", 0 means "help was shown", and 2 means "bad arguments, with
    // a reason in `message`".
    args.insert(args.begin(), "engine_bench");
    return parse_options(static_cast<int>(args.size()), args.data(), out, message);
}

// Every option in the long list is given once, except `--firing-speed`. Given bare, it sets every
// engine (engine 1 reads 80). Given as "3=120", it overrides only engine 3, so the later
// per-engine form wins for that engine.
TEST(Options, DefaultsAndValues) {
    BenchOptions b;
    std::string m;
    ASSERT_EQ(parse({}, &b, &m), -1) << m;
    EXPECT_EQ(b.scenario.engines, 4);
    // By default nothing is typed: the key event starts the engines.
    EXPECT_EQ(b.scenario.command, StartCommand::key_event);
    EXPECT_EQ(b.scenario.keys, KeyInput::hook);
    EXPECT_EQ(b.chart, "chart.svg");
    EXPECT_TRUE(b.csv.empty() && b.json.empty());
    EXPECT_EQ(b.scenario.rate, 36.0);
    EXPECT_EQ(b.scenario.engine[2].firing_speed, 60.0);

    ASSERT_EQ(parse({"-n",
                     "3",
                     "--running",
                     "1,2",
                     "-c",
                     "ctrl-e",
                     "--keys",
                     "typed",
                     "-r",
                     "50",
                     "-t",
                     "90",
                     "--fsuipc",
                     "refusing",
                     "--never-fires",
                     "3",
                     "--stops-at",
                     "2@40",
                     "--second-start-key",
                     "12",
                     "--firing-speed",
                     "80",
                     "--firing-speed",
                     "3=120",
                     "--idle",
                     "2=650",
                     "--chart",
                     "x.svg",
                     "--csv",
                     "x.csv",
                     "--json",
                     "x.json",
                     "-q"},
                    &b, &m),
              -1)
        << m;
    const ScenarioOptions& o = b.scenario;
    EXPECT_EQ(o.engines, 3);
    EXPECT_TRUE(o.engine[1].running_at_start && o.engine[2].running_at_start);
    EXPECT_FALSE(o.engine[3].running_at_start);
    EXPECT_EQ(o.command, StartCommand::ctrl_e);
    EXPECT_EQ(o.keys, KeyInput::typed);
    EXPECT_EQ(o.rate, 50.0);
    EXPECT_EQ(o.time_limit, 90.0);
    EXPECT_EQ(o.fsuipc, FsuipcMode::refusing);
    EXPECT_TRUE(o.engine[3].never_fires);
    EXPECT_EQ(o.engine[2].stops_at, 40.0);
    EXPECT_EQ(o.second_start_key_at, 12.0);
    EXPECT_EQ(o.engine[1].firing_speed, 80.0);
    EXPECT_EQ(o.engine[3].firing_speed, 120.0);
    EXPECT_EQ(o.engine[2].idle, 650.0);
    // `--idle 2=650` touched only engine 2, so engine 1 keeps the default idle.
    EXPECT_EQ(o.engine[1].idle, 600.0);
    EXPECT_EQ(b.chart, "x.svg");
    EXPECT_EQ(b.csv, "x.csv");
    EXPECT_EQ(b.json, "x.json");
    EXPECT_TRUE(b.quiet);

    // scripts/demo.sh gives its command and keys first: the caller's, later, win.
    ASSERT_EQ(parse({"-c", "ctrl-e", "--keys", "typed", "-c", "event", "--keys", "hook"}, &b, &m),
              -1)
        << m;
    // When an option is repeated, the last value given wins. This lets a wrapper put its own
    // defaults first and still let the caller's arguments override them.
    EXPECT_EQ(b.scenario.command, StartCommand::key_event);
    EXPECT_EQ(b.scenario.keys, KeyInput::hook);
}

// All three spellings of help return 0, and the text names `--engines` as a sign the usage was
// printed.
TEST(Options, HelpExitsZero) {
    for (const char* ask : {"--help", "-h", "/?"}) {
        BenchOptions b;
        std::string m;
        EXPECT_EQ(parse({ask}, &b, &m), 0) << ask;
        EXPECT_NE(m.find("--engines"), std::string::npos) << ask;
        // In a panel builder's words: no event, variable or offset numbers.
        EXPECT_EQ(m.find("0x"), std::string::npos) << m;
        // Every default shown lies in its option's own range: none for the second start key,
        // whose "none" is a negative time.
        EXPECT_EQ(m.find("=-1"), std::string::npos) << m;
    }
}

// The separator always carries its paired decimal mark. A comma separator gives '.', a semicolon
// gives ','. This keeps a field's decimal mark from ever being read as a separator.
TEST(Options, CsvSeparatorGoesWithItsDecimalMark) {
    // By name too: PowerShell takes a bare ; for the end of the command.
    const struct {
        const char* given;
        char separator, decimal_mark;
    } cases[] = {{",", ',', '.'}, {"comma", ',', '.'}, {";", ';', ','}, {"semicolon", ';', ','}};
    for (const auto& c : cases) {
        BenchOptions b;
        std::string m;
        ASSERT_EQ(parse({"--csv-separator", c.given}, &b, &m), -1) << m;
        EXPECT_EQ(b.csv_style.separator, c.separator) << c.given;
        EXPECT_EQ(b.csv_style.decimal_mark, c.decimal_mark) << c.given;
    }
    BenchOptions b;
    std::string m;
    ASSERT_EQ(parse({}, &b, &m), -1) << m;
    EXPECT_EQ(b.csv_style.separator, ',');
    EXPECT_EQ(b.csv_style.decimal_mark, '.');
}

// Each case expects exit code 2 and a message containing the text that identifies the problem.
// That text is usually the option's long name, even when its short form was typed, or the path or
// engine number at fault.
TEST(Options, BadArgumentsGetAReasonAndExit2) {
    struct Case {
        std::vector<const char*> args;
        const char* says;
    };
    // The "--start-at 50 -t 20" case shows that options are also checked against one another, not
    // only one by one.
    const Case cases[] = {
        {{"-n", "5"}, "--engines"},
        {{"-n", "0"}, "--engines"},
        {{"-n", "two"}, "--engines"},
        {{"--running", "5"}, "engine 5"},
        {{"-n", "2", "--running", "3"}, "engine 3"},
        {{"-c", "ctrl-f"}, "--command"},
        {{"--keys", "sendinput"}, "--keys"},
        {{"--gau", "no-such-folder/engine_start.gau"}, "no-such-folder/engine_start.gau"},
        {{"--chart", "no-such-folder/chart.svg"}, "no-such-folder/chart.svg"},
        {{"--csv", "no-such-folder/steps.csv"}, "no-such-folder/steps.csv"},
        {{"--json", "no-such-folder/summary.json"}, "no-such-folder/summary.json"},
        {{"--csv", "."}, "cannot write ."},
        {{"-r", "0"}, "--rate"},
        {{"-r", "nan"}, "finite"},
        {{"--arm-check", "nan"}, "finite"},
        {{"-t", "-5"}, "--time-limit"},
        {{"--fsuipc", "maybe"}, "--fsuipc"},
        {{"--never-fires", "0"}, "engine 0"},
        {{"--stops-at", "3"}, "--stops-at"},
        {{"--stops-at", "9@10"}, "--stops-at"},
        {{"--stops-at", "3@soon"}, "--stops-at"},
        {{"--firing-speed", "fast"}, "--firing-speed"},
        {{"--firing-speed", "7=80"}, "--firing-speed"},
        {{"--idle", "inf"}, "--idle"},
        {{"--firing-delay", "-1"}, "--firing-delay"},
        {{"--rise-time", "0"}, "--rise-time"},
        {{"--start-at", "50", "-t", "20"}, "--start-at"},
        {{"--second-start-key", "0.5"}, "--second-start-key"},
        {{"--csv-separator", "\t"}, "--csv-separator"},
        {{"--bogus"}, "--bogus"},
        {{"stray"}, "stray"},
        {{"-n"}, "--engines"},
    };
    // `joined` rebuilds the argument line only to label a failing case.
    for (const Case& c : cases) {
        BenchOptions b;
        std::string m;
        std::string joined;
        for (const char* a : c.args) {
            joined += std::string(a) + " ";
        }
        EXPECT_EQ(parse(c.args, &b, &m), 2) << joined;
        EXPECT_NE(m.find(c.says), std::string::npos) << joined << "-> " << m;
    }
}

// ---- Chart --------------------------------------------------------------------------------

// Every tag closed in order, every attribute quoted: enough to tell that a browser will
// read it.
bool well_formed(const std::string& xml, std::string* why) {
    // `open` is a stack of element names. Each closing tag must match its top, and the stack must
    // be empty at the end.
    std::vector<std::string> open;
    size_t i = 0;
    while ((i = xml.find('<', i)) != std::string::npos) {
        const size_t end = xml.find('>', i);
        if (end == std::string::npos) {
            *why = "unclosed tag";
            return false;
        }
        const std::string tag = xml.substr(i + 1, end - i - 1);
        i = end + 1;
        // Tags starting with "?" or "!" (the XML declaration, comments, doctype) are skipped,
        // since they have no closing tag.
        if (tag.empty() || tag[0] == '?' || tag[0] == '!') {
            continue;
        }
        // An odd number of double quotes inside a tag means an attribute value was left open. A
        // '<' inside a tag means the previous '<' was never closed.
        if (std::count(tag.begin(), tag.end(), '"') % 2 != 0 ||
            tag.find('<') != std::string::npos) {
            *why = "bad attributes in <" + tag + ">";
            return false;
        }
        const bool closing = tag[0] == '/';
        // A self-closing tag such as `<line .../>` opens nothing, so it is not pushed.
        const bool empty = tag.back() == '/';
        // When neither a space nor '/' follows the name, `find_first_of` returns npos. The length
        // then becomes huge, and `substr` clips it to the rest of the tag.
        const std::string name = tag.substr(
            closing ? 1 : 0, tag.find_first_of(" /", closing ? 1 : 0) - (closing ? 1 : 0));
        if (closing) {
            if (open.empty() || open.back() != name) {
                *why = "</" + name + "> closes " + (open.empty() ? "nothing" : open.back());
                return false;
            }
            open.pop_back();
        } else if (!empty) {
            open.push_back(name);
        }
    }
    if (!open.empty()) {
        *why = "<" + open.back() + "> never closed";
        return false;
    }
    return true;
}

size_t count_of(const std::string& s, const std::string& what) {
    size_t n = 0;
    // The next search starts one character past the last match. Overlapping occurrences are
    // therefore each counted, so "aaa" holds "aa" twice.
    for (size_t i = s.find(what); i != std::string::npos; i = s.find(what, i + 1)) {
        ++n;
    }
    return n;
}

TEST(Chart, WellFormed) {
    ScenarioOptions o;
    o.engines = 2;
    o.command = StartCommand::key_event;
    const ScenarioResult r = run_scenario(o);
    ASSERT_TRUE(r.ok) << r.error;
    const std::string svg = chart_svg(o, r);
    std::string why;
    EXPECT_TRUE(well_formed(svg, &why)) << why;
    // `rfind` from position 0 only matches at the very start, so this checks the file begins with
    // the XML declaration.
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
    EXPECT_EQ(count_of(svg, "data-engine="), 2u);          // one speed line per engine
    EXPECT_GE(count_of(svg, ", phase 3: running in"), 2u); // each engine's phase 3 drawn
    EXPECT_NE(svg.find(">EnergR<"), std::string::npos);
    // "nan" and "inf" would appear where a non-finite number had been printed into a coordinate.
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_EQ(svg.find("inf"), std::string::npos);
}

// The words of the chart's box that says why no start is drawn; empty when there is none.
std::string empty_reason(const std::string& svg) {
    // The marker is the `data-why="empty"` attribute. Everything from there up to the next
    // `</text>` is searched for tspans. If `</text>` is missing, `substr` takes the rest of the
    // file.
    const size_t at = svg.find("data-why=\"empty\">");
    if (at == std::string::npos) {
        return "";
    }
    std::string words;
    // The capture is the text of one tspan. The loop joins the tspans with single spaces, so
    // wrapped lines read back as one sentence.
    const std::regex span("<tspan[^>]*>([^<]*)</tspan>");
    const size_t end = svg.find("</text>", at);
    const std::string text = svg.substr(at, end - at);
    for (std::sregex_iterator i(text.begin(), text.end(), span), e; i != e; ++i) {
        words += (words.empty() ? "" : " ") + (*i)[1].str();
    }
    return words;
}

// A chart on which no engine is started says why in words; one with a start says nothing of
// the kind.
TEST(Chart, AnEmptyChartSaysWhy) {
    struct Case {
        const char* name;
        void (*set)(ScenarioOptions*);
        bool run;
        const char* says; // null: a start is drawn
    };
    const Case cases[] = {
        {"a run that never happened", [](ScenarioOptions*) {}, false, "The bench did not run"},
        {"FSUIPC absent", [](ScenarioOptions* o) { o->fsuipc = FsuipcMode::absent; }, true,
         "Nothing started: FSUIPC was not found"},
        {"every engine running",
         [](ScenarioOptions* o) {
             for (int n = 1; n <= 4; ++n) {
                 o->engine[n].running_at_start = true;
             }
         },
         true, "Nothing to start: every engine was running"},
        {"a two-engine start", [](ScenarioOptions* o) { o->engines = 2; }, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScenarioOptions o;
        c.set(&o);
        // A default `ScenarioResult` stands for a run that never happened. The chart must still be
        // well formed and say why it is empty.
        const ScenarioResult r = c.run ? run_scenario(o) : ScenarioResult{};
        const std::string svg = chart_svg(o, r);
        std::string why;
        EXPECT_TRUE(well_formed(svg, &why)) << why;
        const std::string reason = empty_reason(svg);
        if (c.says == nullptr) {
            EXPECT_EQ(reason, "");
        } else {
            // This is a prefix test, so the reason may carry more words after the expected
            // opening.
            EXPECT_EQ(reason.rfind(c.says, 0), 0u) << reason;
        }
    }
}

// One clock and a panel builder's words: the time axis counts from the start command (its
// "0 s" tick where the command is drawn) and says so; the speed axis is named; no event or
// offset numbers; the engines' colours are none of the phases'.
TEST(Chart, OneClockAndAPanelBuildersWords) {
    ScenarioOptions o;
    o.engines = 4;
    const ScenarioResult r = run_scenario(o);
    ASSERT_TRUE(r.ok) << r.error;
    const std::string svg = chart_svg(o, r);

    // The x of the "0 s" tick is captured first. The dashed line labelled "start command" must sit
    // at the same x, showing that the axis counts from the command.
    std::smatch m;
    ASSERT_TRUE(
        std::regex_search(svg, m, std::regex("<text x=\"([0-9.]+)\" y=\"[0-9]+\">0 s</text>")))
        << "no 0 s tick";
    const std::string zero_x = m[1];
    ASSERT_TRUE(std::regex_search(
        svg, m,
        std::regex("<line x1=\"([0-9.]+)\"[^>]*stroke-dasharray[^>]*/><text[^>]*>start command")));
    EXPECT_EQ(m[1].str(), zero_x);
    EXPECT_NE(svg.find(">seconds of simulator time since the start command<"), std::string::npos);
    EXPECT_NE(svg.find(">engine speed"), std::string::npos);
    EXPECT_EQ(svg.find("0x"), std::string::npos);

    std::set<std::string> engines, phases;
    // Engine speed lines are told apart by their stroke width of 1.8 directly before
    // `data-engine`. The set collects one colour per distinct engine line.
    const std::regex engine_line("stroke=\"(#[0-9a-f]+)\" stroke-width=\"1.8\" data-engine");
    for (std::sregex_iterator i(svg.begin(), svg.end(), engine_line), e; i != e; ++i) {
        engines.insert((*i)[1]);
    }
    // The phase key entries are a filled shape followed by a text starting "phase 1:", "2:" or
    // "3:". Their fills are gathered into a set.
    const std::regex phase_key("fill=\"(#[0-9a-f]+)\"[^>]*/><text[^>]*>phase [123]: ");
    for (std::sregex_iterator i(svg.begin(), svg.end(), phase_key), e; i != e; ++i) {
        phases.insert((*i)[1]);
    }
    // With four engines there must be four distinct line colours and six distinct key fills. No
    // colour may appear in both sets.
    EXPECT_EQ(engines.size(), 4u);
    EXPECT_EQ(phases.size(), 6u);
    for (const std::string& colour : engines) {
        EXPECT_EQ(phases.count(colour), 0u) << colour << " is an engine's and a phase's";
    }
}

} // namespace

// ---- The bench's view of the module -------------------------------------------------------

// The phases the timeline reads off the module's interfaces agree with the module's own
// state for the engine it works on: the same phases in the same order for every engine, each
// change seen at most a few calls late (the bench sees a change in what the next step does).
TEST(BenchView, PhasesReadOffTheInterfacesMatchTheModule) {
    // A `Change` is one moment a phase value differed from the one before, stamped with the sample
    // time.
    struct Change {
        int phase;
        double t;
    };
    struct Case {
        const char* name;
        void (*set)(ScenarioOptions*);
    };
    const Case cases[] = {
        {"four engines", [](ScenarioOptions*) {}},
        {"rate 18", [](ScenarioOptions* o) { o->rate = 18; }},
        {"rate 60, late firing",
         [](ScenarioOptions* o) {
             o->rate = 60;
             // A firing speed of 450 means engine 4 fires only after cranking has gone on, so this
             // case checks how the bench shows that.
             o->engine[4].firing_speed = 450; // fires in phase 2
         }},
        {"never fires",
         [](ScenarioOptions* o) {
             o->engine[4].never_fires = true;
             o->time_limit = 60;
         }},
        {"second start key", [](ScenarioOptions* o) { o->second_start_key_at = 20; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScenarioOptions o;
        o.command = StartCommand::key_event;
        c.set(&o);
        // Both arrays are indexed by engine number 1 to 4, and index 0 is unused. `seen` comes
        // from the bench's timeline, `inside` from the module's own state.
        std::vector<Change> seen[5], inside[5];
        auto note = [](std::vector<Change>* list, int phase, double t) {
            // Only changes are recorded. An engine starting in phase 0 adds nothing until it first
            // leaves 0, so both lists begin at the first real phase.
            if (list->empty() ? phase != 0 : list->back().phase != phase) {
                list->push_back(Change{phase, t});
            }
        };
        // The callback runs for every sample. It reads `g_start` at the same moment the sample is
        // taken, so both lists are stamped with the same clock.
        const ScenarioResult r = run_scenario(o, {}, [&](const Sample& s) {
            for (int n = 1; n <= 4; ++n) {
                note(&seen[n], stage_phase(s.stage[n]), s.t);
                // Queued engines wait in phase 1 unseen: only the chosen one shows.
                note(&inside[n], n == g_start.current_engine ? g_start.phase[n] : 0, s.t);
            }
        });
        ASSERT_TRUE(r.ok) << r.error;
        for (int n = 1; n <= 4; ++n) {
            // Equal lengths and equal phases in order mean the bench neither missed nor invented a
            // phase change for any engine.
            ASSERT_EQ(seen[n].size(), inside[n].size()) << "engine " << n;
            for (size_t i = 0; i < seen[n].size(); ++i) {
                EXPECT_EQ(seen[n][i].phase, inside[n][i].phase) << "engine " << n;
                // The bench can only see a change after the module has made it, so each seen time
                // is at or after the module's time.
                EXPECT_GE(seen[n][i].t, inside[n][i].t) << "engine " << n;
                // The lag is allowed up to three calls. At rate 18 that is 3/18, about 0.167 s; at
                // rate 60 it is 0.05 s. The 1e-9 absorbs rounding in the time sums.
                EXPECT_LE(seen[n][i].t - inside[n][i].t, 3.0 / o.rate + 1e-9)
                    << "engine " << n << " phase " << seen[n][i].phase;
            }
        }
    }
}

// The bench's data files: any output file written whole or not at all, the module's steps as
// CSV and the summary as JSON, each read back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "bench/csv_out.h"
#include "bench/json_out.h"
#include "bench/output_file.h"
#include "bench/scenario.h"
#include "files/file_io.h"
#include "tests/test_files.h"

namespace {

namespace fs = std::filesystem;

using test_files::read_all;
using test_files::write_all;

// A folder of the test's own, empty.
std::string fresh_folder(const char* name) {
    const fs::path dir = fs::path(::testing::TempDir()) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// ---- Output files ---------------------------------------------------------------------------

TEST(OutputFile, WritableOrRefusedWithOneLineNamingThePath) {
    const std::string dir = fresh_folder("bench_output_writable");
    write_all(dir + "/existing.csv", "old");
    fs::create_directory(dir + "/folder");
    struct Case {
        std::string path;
        bool writable;
    };
    const Case cases[] = {
        {dir + "/new.csv", true},
        {dir + "/existing.csv", true},
        {dir + "/no-such-folder/x.csv", false},
        {dir + "/folder", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_EQ(output_writable(c.path, &error), c.writable);
        if (!c.writable) {
            EXPECT_NE(error.find(c.path), std::string::npos) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        }
    }
    // Asking left nothing behind and changed nothing.
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"existing.csv", "folder"}));
    EXPECT_EQ(read_all(dir + "/existing.csv"), "old");
}

TEST(OutputFile, WrittenWholeOrNotAtAll) {
    const std::string dir = fresh_folder("bench_output_write");
    const std::string target = dir + "/data.csv";
    std::string error;
    ASSERT_TRUE(write_output_file(target, "first", &error)) << error;
    write_all(target, "an older and longer text");
    ASSERT_TRUE(write_output_file(target, "second", &error)) << error;
    EXPECT_EQ(read_all(target), "second");

    // A folder in the target's place cannot be replaced: it stays, and no temporary is left.
    fs::create_directory(dir + "/folder");
    EXPECT_FALSE(write_output_file(dir + "/folder", "text", &error));
    EXPECT_NE(error.find(dir + "/folder"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(dir + "/folder"));
    EXPECT_FALSE(write_output_file(dir + "/no-such-folder/x.csv", "text", &error));
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"data.csv", "folder"}));
}

// A failure at any step of the writing (creating the temporary file, writing it, flushing it,
// putting it in place) leaves the old file as it was and nothing beside it, and says which in one
// line naming the path.
TEST(OutputFile, AFailureAtAnyStepLeavesTheOldFileAlone) {
    const std::string dir = fresh_folder("bench_output_faults");
    const std::string target = dir + "/data.csv";
    const char* const words[] = {nullptr, "write failed", "write failed", "cannot replace it"};
    std::string error;
    file_faults = {0, 0};
    ASSERT_TRUE(write_output_file(target, "old", &error)) << error;
    EXPECT_EQ(file_faults.steps, static_cast<int>(std::size(words)));
    for (int step = 1; step <= static_cast<int>(std::size(words)); ++step) {
        SCOPED_TRACE("failing step " + std::to_string(step));
        file_faults = {step, 0};
        error.clear();
        EXPECT_FALSE(write_output_file(target, "new", &error));
        file_faults = {0, 0};
        EXPECT_EQ(read_all(target), "old");
        EXPECT_EQ(names_in(dir), std::vector<std::string>{"data.csv"});
        const std::string start = "cannot write " + target + ": ";
        EXPECT_EQ(error.substr(0, start.size()), start);
        if (const char* why = words[step - 1]) {
            EXPECT_EQ(error, start + why);
        }
    }
}

// A user's file named as the temporary file would be is neither taken nor deleted: not by asking
// whether the path can be written, not by the write, not by a write that fails at any step.
TEST(OutputFile, AUsersFileOfTheTemporaryNameStays) {
    const std::string dir = fresh_folder("bench_output_users_temporary");
    const std::string target = dir + "/data.csv";
    const std::string users = target + ".engine_start.tmp";
    write_all(users, "the user's");
    std::string error;
    EXPECT_TRUE(output_writable(target, &error)) << error;
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"data.csv.engine_start.tmp"});
    file_faults = {0, 0};
    ASSERT_TRUE(write_output_file(target, "old", &error)) << error;
    const int steps = file_faults.steps;
    for (int step = 1; step <= steps; ++step) {
        SCOPED_TRACE("failing step " + std::to_string(step));
        file_faults = {step, 0};
        EXPECT_FALSE(write_output_file(target, "new", &error));
        file_faults = {0, 0};
    }
    ASSERT_TRUE(write_output_file(target, "new", &error)) << error;
    EXPECT_EQ(read_all(target), "new");
    EXPECT_EQ(read_all(users), "the user's");
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"data.csv", "data.csv.engine_start.tmp"}));
}

// A path given as UTF-8 (as the command line gives it) names the file on the disk as written,
// whatever the system's code page.
TEST(OutputFile, ANonAsciiPathNamesTheFileAsWritten) {
    const std::string dir = fresh_folder("bench_output_utf8");
    const std::string name = "Fl\xC3\xBCge \xE2\x9C\x88.csv"; // Flüge, an aeroplane
    std::string error;
    ASSERT_TRUE(output_writable(dir + "/" + name, &error)) << error;
    ASSERT_TRUE(write_output_file(dir + "/" + name, "text", &error)) << error;
    const fs::path written = fs::path(dir) / fs::u8path(name);
    EXPECT_TRUE(fs::is_regular_file(written));
    EXPECT_EQ(read_all(written), "text");
}

// ---- CSV ------------------------------------------------------------------------------------

// Switches the C library's numbers to a locale whose decimal mark is a comma, where the machine
// has one (wine has them all; a bare Linux image often none). Answers its name, or null.
const char* comma_locale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "German_Germany.1252", "fr_FR.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name) != nullptr &&
            std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
            return name;
        }
    }
    std::setlocale(LC_NUMERIC, "C");
    return nullptr;
}

std::vector<std::string> split(const std::string& s, const std::string& by) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at; (at = s.find(by, from)) != std::string::npos; from = at + by.size()) {
        parts.push_back(s.substr(from, at - from));
    }
    parts.push_back(s.substr(from));
    return parts;
}

// The whole field as a number, as a spreadsheet reads it with `mark` for its decimal mark.
double number(std::string field, char mark) {
    EXPECT_EQ(field.find(mark == '.' ? ',' : '.'), std::string::npos)
        << "the other mark: " << field;
    std::replace(field.begin(), field.end(), mark, '.');
    char* end = nullptr;
    const double v = std::strtod(field.c_str(), &end);
    EXPECT_TRUE(!field.empty() && *end == 0) << "not a number: " << field;
    return v;
}

// Each style of the command line: ',' with decimal points, ';' with decimal commas (for a
// spreadsheet set to a comma-decimal locale), whatever the program's own locale. Times count
// seconds from the start command, to the millisecond (three decimals, negative before it).
TEST(StepsCsv, OneRowPerModuleStepInEachStyleWhateverTheLocale) {
    ScenarioOptions o;
    o.engines = 2;
    o.rate = 50; // not every call makes a step
    const ScenarioResult r = run_scenario(o);
    ASSERT_TRUE(r.ok) << r.error;
    std::vector<const Sample*> steps;
    for (const Sample& s : r.samples) {
        if (s.step) {
            steps.push_back(&s);
        }
    }
    ASSERT_LT(steps.size(), r.samples.size());

    for (const char separator : {',', ';'}) {
        const CsvStyle style = csv_style_for(separator);
        SCOPED_TRACE(std::string("separator ") + separator);
        EXPECT_EQ(style.decimal_mark, separator == ';' ? ',' : '.');
        const char* locale = comma_locale();
        const std::string csv = steps_csv(o, r, style);
        std::setlocale(LC_NUMERIC, "C");
        SCOPED_TRACE(locale != nullptr ? locale : "no comma locale on this machine");

        ASSERT_GE(csv.size(), 2u);
        EXPECT_EQ(csv.substr(csv.size() - 2), "\r\n");
        std::vector<std::string> lines = split(csv.substr(0, csv.size() - 2), "\r\n");
        for (const std::string& line : lines) {
            ASSERT_EQ(line.find('\n'), std::string::npos) << "a bare line feed";
        }
        std::string header =
            "seconds_since_command,engine1_speed,engine1_phase,engine1_stage,engine1_fired,"
            "engine1_running,engine2_speed,engine2_phase,engine2_stage,"
            "engine2_fired,engine2_running,EnergR";
        std::replace(header.begin(), header.end(), ',', separator);
        EXPECT_EQ(lines[0], header);
        ASSERT_EQ(lines.size(), steps.size() + 1);
        for (size_t i = 0; i < steps.size(); ++i) {
            const Sample& s = *steps[i];
            const std::vector<std::string> f = split(lines[i + 1], std::string(1, separator));
            ASSERT_EQ(f.size(), 12u) << lines[i + 1];
            const std::string& t = f[0];
            const size_t mark = t.find(style.decimal_mark);
            EXPECT_TRUE(mark != std::string::npos && t.size() - mark == 4)
                << "not to the millisecond: " << t;
            EXPECT_NE(t, std::string("-0") + style.decimal_mark + "000");
            EXPECT_NEAR(number(t, style.decimal_mark), s.t - r.command_at, 0.0005) << t;
            for (int n = 1; n <= 2; ++n) {
                const size_t at = 1 + 5 * static_cast<size_t>(n - 1);
                EXPECT_EQ(number(f[at], style.decimal_mark), s.speed[n]) << lines[i + 1];
                EXPECT_EQ(f[at + 1], std::to_string(stage_phase(s.stage[n])));
                EXPECT_EQ(f[at + 2], stage_name(s.stage[n]));
                EXPECT_EQ(f[at + 3], s.fired[n] ? "1" : "0");
                EXPECT_EQ(f[at + 4], s.running[n] ? "1" : "0");
            }
            EXPECT_EQ(number(f[11], style.decimal_mark), s.energr);
        }
    }
}

// ---- JSON -----------------------------------------------------------------------------------

nlohmann::json after(double at, double command_at) {
    return at < 0 ? nlohmann::json(nullptr) : nlohmann::json(at - command_at);
}

TEST(SummaryJson, ReadsBackAsTheRunsFigures) {
    struct Case {
        const char* name;
        void (*set)(ScenarioOptions*);
    };
    const Case cases[] = {
        {"two engines", [](ScenarioOptions* o) { o->engines = 2; }},
        {"engine 4 never fires",
         [](ScenarioOptions* o) {
             o->engine[4].never_fires = true;
             o->time_limit = 40;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScenarioOptions o;
        c.set(&o);
        const ScenarioResult r = run_scenario(o);
        ASSERT_TRUE(r.ok) << r.error;
        const nlohmann::json j = nlohmann::json::parse(summary_json(o, r));

        ASSERT_EQ(j["engines"].size(), static_cast<size_t>(o.engines));
        for (int n = 1; n <= o.engines; ++n) {
            const EngineSummary& e = r.engine[n];
            const nlohmann::json& je = j["engines"][static_cast<size_t>(n - 1)];
            EXPECT_EQ(je["engine"], n);
            EXPECT_EQ(je["phase1_start"], after(e.phase1_at, r.command_at));
            EXPECT_EQ(je["time_to_fire"], after(e.fired_at, r.command_at));
            EXPECT_EQ(je["time_to_run"], after(e.running_at, r.command_at));
            EXPECT_EQ(je["phase3_end"], after(e.phase3_end, r.command_at));
            EXPECT_EQ(je["at_end"]["running"], e.running);
            EXPECT_EQ(je["at_end"]["phase"], stage_phase(e.last_stage));
            EXPECT_EQ(je["at_end"]["stage"], stage_name(e.last_stage));
        }
        const nlohmann::json& s = j["start"];
        EXPECT_EQ(s["command_at"], r.command_at);
        EXPECT_EQ(s["work_order"].get<std::vector<int>>(), r.work_order);
        EXPECT_EQ(s["run_order"].get<std::vector<int>>(), r.run_order);
        EXPECT_EQ(s["sequence_over_at"], after(r.over_at, r.command_at));
        EXPECT_EQ(s["simulated_time"], r.end_time);
        EXPECT_EQ(s["time_limit_hit"], r.time_limit_hit);
        EXPECT_EQ(s["fsuipc_messages"], r.exchanges);
        EXPECT_EQ(s["fsuipc_bytes"], r.record_bytes);
        EXPECT_EQ(s["key_events"], r.key_events);
    }
}

} // namespace

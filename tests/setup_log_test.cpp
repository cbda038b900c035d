// engine_setup.log on fixture trees, through the command line as the program runs it: which runs
// add a block to the panel folder's log (install and remove that change files create it; a
// refusal or a failure only adds to a log that is there; check and dry runs never write it), and
// what a block holds: the time, the command, each file written, copied, deleted or backed up, and
// the outcome with the full text.
#include <gtest/gtest.h>

#include <regex>

#include "setup/command_line.h"
#include "setup/file_system.h"
#include "tests/setup_fixture.h"

namespace {

using namespace setup_fixture;

const std::string ours = "engine_start!engine_start, 0,0,10,10";
const std::string plain = "[Window Titles]\r\nWindow00=Main\r\n\r\n[Window00]\r\ngauge00=a!b\r\n";

struct LogRun {
    std::vector<std::string> args; // {aircraft}: the aircraft folder; {gau}: the module
    int exit;
    int fail_write = 0; // a write step of this run to fail (file_faults)
};

struct LogRow {
    const char* name;
    std::string panel; // panel/panel.cfg
    std::vector<LogRun> runs;
    int blocks; // blocks in the log afterwards; 0: no log at all
    // In the log, in this order ({panel}: the panel folder, {gau}: the module installed).
    std::vector<std::string> says;
};

TEST(SetupLog, Table) {
    const std::vector<std::string> install = {"install", "{aircraft}", "--gau", "{gau}"};
    const std::vector<std::string> remove = {"remove", "{aircraft}"};
    const std::vector<std::string> check = {"check", "{aircraft}", "--gau", "{gau}"};
    auto with = [](std::vector<std::string> args, const std::string& more) {
        args.push_back(more);
        return args;
    };
    const std::string installed_block[] = {
        "engine_setup install \"{aircraft}\" --gau {gau}\r\n",
        "  backed up: {panel}/panel.cfg.engine_start.bak\r\n",
        "  copied: {panel}/engine_start.gau\r\n",
        "  written: {panel}/panel.cfg\r\n",
        "  outcome: done\r\n",
        "    copied {gau} to {panel}/engine_start.gau\r\n",
        "    added line 6 to [Window00] of {panel}/panel.cfg: gauge01=" + ours + "\r\n\r\n"};
    const std::vector<LogRow> rows = {
        {"install",
         plain,
         {{install, 0}},
         1,
         {std::begin(installed_block), std::end(installed_block)}},
        {"check_dry_run_and_refusal_write_nothing",
         plain,
         {{check, 1}, {with(install, "--dry-run"), 0}, {with(install, "--window=Window07"), 1}},
         0,
         {}},
        {"install_then_refused",
         plain,
         {{install, 0},
          {with(install, "--window=Window07"), 0},
          {with(remove, "--window=Window07"), 0}},
         3,
         {"outcome: done", "outcome: done", "already installed", "outcome: done"}},
        {"install_then_remove",
         plain,
         {{install, 0}, {check, 0}, {with(remove, "--dry-run"), 0}, {remove, 0}},
         2,
         {"engine_setup install", "outcome: done",
          "engine_setup remove \"{aircraft}\"\r\n  written: {panel}/panel.cfg\r\n"
          "  deleted: {panel}/engine_start.gau\r\n  outcome: done\r\n",
          "removed line 6 from [Window00]", "left behind: {panel}/panel.cfg.engine_start.bak"}},
        {"refusal_added_to_a_log_there",
         plain,
         {{install, 0}, {{"install", "{aircraft}", "--gau", "{aircraft}/aircraft.cfg"}, 1}},
         2,
         {"outcome: done", "engine_setup install", "  no file changed\r\n  outcome: refused",
          "is not engine_start.gau"}},
        {"failure_added_to_a_log_there",
         plain,
         {{install, 0}, {remove, 1, 1}},
         2,
         {"outcome: done", "engine_setup remove", "  no file changed\r\n  outcome: failed",
          "cannot write"}},
    };
    for (const LogRow& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path root = fresh_folder(std::string("setup_log_") + row.name);
        const fs::path sim = root / "Sim";
        const fs::path aircraft =
            sim / "SimObjects" / "Airplanes" / fs::u8path("Plan\xC3\xA9 \xCE\xB1");
        write_all(sim / "Modules" / "FSUIPC4.dll", "MZ");
        fs::create_directories(sim / "Gauges");
        write_all(root / "engine_start.gau", module_bytes(""));
        write_all(aircraft / "aircraft.cfg", "[fltsim.0]\r\ntitle=Plane\r\npanel=\r\n");
        write_all(aircraft / "panel" / "panel.cfg", row.panel);
        auto fill = [&](std::string text) {
            text = replaced(text, "{panel}/", shown(aircraft / "panel" / ""));
            text = replaced(text, "{aircraft}", shown(aircraft));
            return replaced(text, "{gau}", shown(root / "engine_start.gau"));
        };
        for (const LogRun& run : row.runs) {
            std::vector<std::string> args;
            for (const std::string& arg : run.args) {
                args.push_back(fill(arg));
            }
            std::string out;
            file_faults = {run.fail_write, 0};
            EXPECT_EQ(run_setup(args, &out), run.exit) << out;
            file_faults = {0, 0};
        }
        const fs::path log_file = aircraft / "panel" / "engine_setup.log";
        ASSERT_EQ(fs::exists(log_file), row.blocks > 0);
        const std::string text = read_all(log_file);
        // Each block: the local time, then the command line.
        const std::regex head("(^|\n)\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d engine_setup ");
        EXPECT_EQ(std::distance(std::sregex_iterator(text.begin(), text.end(), head),
                                std::sregex_iterator()),
                  row.blocks)
            << text;
        std::size_t at = 0;
        for (const std::string& say : row.says) {
            const std::size_t found = text.find(fill(say), at);
            EXPECT_NE(found, std::string::npos) << "no \"" << fill(say) << "\" in\n" << text;
            at = found == std::string::npos ? at : found + 1;
        }
    }
}

} // namespace

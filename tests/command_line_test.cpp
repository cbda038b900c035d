// engine_setup's command line as Windows users type it: paths with spaces left out of quotes, a
// quoted path ending in a backslash, options written the Windows way or unknown, /? for help;
// and what each asks for, read back from the options it fills.
#include <gtest/gtest.h>

#include "setup/faces/command_line.h"
#include "setup/commands/command_table.h"
#include "files/folders.h"

namespace {

struct Line {
    std::vector<std::string> args;
    SetupLine read;
    std::vector<std::string> says; // each in what run_setup prints
    bool usage = false;            // the whole usage printed
    // run: what the options hold, as "command place panel window gau all dry_run"
    const char* options = "";
};

std::string options_text(const SetupOptions& o) {
    return std::string(setup_command_info(o.command).name) + " " + o.place + " " + o.panel + " " +
           o.window + " " + o.gau + " " + (o.all ? "all" : "-") + " " + (o.dry_run ? "dry" : "-");
}

TEST(SetupCommandLine, Table) {
    const Line lines[] = {
        // A path with spaces, not in quotes: said, with the line to type; not the usage.
        {{"install", "C:\\Program", "Files\\Sim\\Plane"},
         SetupLine::mistake,
         {"put the path in double quotes",
          "engine_setup install \"C:\\Program Files\\Sim\\Plane\""}},
        {{"check", "C:\\My", "Plane", "--panel", "2d"},
         SetupLine::mistake,
         {"put the path in double quotes", "engine_setup check \"C:\\My Plane\" --panel 2d"}},
        // "C:\Plane\" as Windows hands it over: C:\Plane" (and the rest of the line with it).
        {{"install", "C:\\Plane\""}, SetupLine::run, {}, false, "install C:\\Plane    - -"},
        {{"remove", "C:\\My Plane\" --panel 2d --dry-run"},
         SetupLine::run,
         {},
         false,
         "remove C:\\My Plane 2d   - dry"},
        {{"install", "C:\\My Plane\" --all \"--window=VCockpit01"},
         SetupLine::run,
         {},
         false,
         "install C:\\My Plane  VCockpit01  all -"},
        // Options the Windows way, and unknown ones: named, not taken for a place.
        {{"install", "x", "-n"}, SetupLine::mistake, {"unknown option -n", "--help"}},
        {{"install", "x", "/dry-run"},
         SetupLine::mistake,
         {"unknown option /dry-run (options begin with --: --dry-run)"}},
        {{"/all", "install", "x"},
         SetupLine::mistake,
         {"unknown option /all (options begin with --: --all)"}},
        {{"install", "x", "--frob"}, SetupLine::mistake, {"unknown option --frob"}},
        {{"install", "x", "--all=yes"}, SetupLine::mistake, {"unknown option --all=yes"}},
        {{"/?"}, SetupLine::help, {"usage: engine_setup", "--dry-run", "/?"}, true},
        {{"install", "x", "/?"}, SetupLine::help, {}, true},
        {{"-h"}, SetupLine::help, {}, true},
        {{"--help"}, SetupLine::help, {}, true},
        // Every option, both ways of giving a value.
        {{"install", "x", "--panel=2d", "--window", "Window01", "--gau", "g.gau", "--dry-run"},
         SetupLine::run,
         {},
         false,
         "install x 2d Window01 g.gau - dry"},
        {{"--all", "remove", "y"}, SetupLine::run, {}, false, "remove y    all -"},
        // What goes with what.
        {{"check", "x", "--dry-run"},
         SetupLine::mistake,
         {"--dry-run goes with install or remove (check changes nothing)"}},
        {{"install", "x", "--panel", "2d", "--all"},
         SetupLine::mistake,
         {"--panel and --all do not go together"}},
        {{"install", "x", "--window"}, SetupLine::mistake, {"--window needs a value"}},
        {{"install", "x", "--gau="}, SetupLine::mistake, {"--gau needs a value"}},
        // No command, or no place: the usage follows.
        {{}, SetupLine::no_command, {"no command given"}, true},
        {{"install"}, SetupLine::no_command, {"give the place after install"}, true},
        {{"frobnicate", "x"},
         SetupLine::no_command,
         {"unknown command frobnicate (install, check, remove)"},
         true},
    };
    for (const Line& line : lines) {
        std::string joined;
        for (const std::string& arg : line.args) {
            joined += "[" + arg + "]";
        }
        SCOPED_TRACE(joined);
        SetupOptions options;
        std::string error;
        const SetupLine read = parse_setup_line(line.args, &options, &error);
        EXPECT_EQ(static_cast<int>(read), static_cast<int>(line.read)) << error;
        if (read == SetupLine::run) {
            EXPECT_EQ(options_text(options), line.options);
            continue;
        }
        std::string out;
        const int code = run_setup(line.args, &out);
        EXPECT_EQ(code, line.read == SetupLine::help ? setup_done : setup_wrong_command);
        for (const std::string& say : line.says) {
            EXPECT_NE(out.find(say), std::string::npos) << "no \"" << say << "\" in\n" << out;
        }
        EXPECT_EQ(out.find("usage:") != std::string::npos, line.usage) << out;
    }
}

// A word that starts with / and names something that is there is a place, not an option.
TEST(SetupCommandLine, SlashPathThatIsThereIsAPlace) {
    const std::string root = shown(absolute_path(path_from_utf8("/")));
    SetupOptions options;
    std::string error;
    if (root == "/") {
        EXPECT_EQ(parse_setup_line({"check", "/tmp"}, &options, &error), SetupLine::run) << error;
        EXPECT_EQ(options.place, "/tmp");
    }
    EXPECT_EQ(parse_setup_line({"check", "/nothing-here"}, &options, &error), SetupLine::mistake);
}

} // namespace

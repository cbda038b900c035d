// engine_setup's commands on small fixture trees (a simulator folder with Modules, an aircraft
// folder with aircraft.cfg and panel folders), through its command line: in this program as the
// program runs it, and then through the program itself beside this one (in the native build on
// the C library, in the win32 build under wine on Windows' wide calls). Then writes that fail at
// every step.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "setup/command_line.h"
#include "setup/file_system.h"

namespace {

namespace fs = std::filesystem;

const std::string ours = "engine_start!engine_start, 0,0,10,10";
// The module to install: enough of a version resource's fixed record to read 2.0.0 from.
const std::string gau_bytes = std::string("MZ\0\0\xBD\x04\xEF\xFE\0\0\1\0\0\0\2\0\0\0\0\0", 20);
const std::string titles = "[Window Titles]\r\nWindow00=Main\r\n\r\n";
const std::string one_variation = "[fltsim.0]\r\ntitle=Plane\r\npanel=\r\n";

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_all(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A folder of the test's own, empty; read-only files in it made writable first.
fs::path fresh_folder(const std::string& name) {
    const fs::path dir = fs::path(::testing::TempDir()) / fs::u8path(name);
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ec);
    }
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

struct Step {
    std::vector<std::string> args; // {aircraft}: the aircraft folder, {airplanes}: its parent,
                                   // {gau}: the module to install
    int exit;
    std::vector<std::string> says; // each somewhere in the output
};

struct Row {
    const char* name;
    std::string panel;                                      // panel/panel.cfg
    std::vector<std::pair<std::string, std::string>> files; // more, under the aircraft folder
                                                            // (sim/: under the simulator's)
    std::vector<Step> steps;
    std::string after; // the checked panel.cfg's bytes afterwards; "=": as before
    const char* checked = "panel/panel.cfg";
    int gau = -1;           // engine_start.gau in panel/ afterwards: 1 yes, 0 no
    bool read_only = false; // panel/panel.cfg made read-only
    bool fsuipc = true;     // sim/Modules/FSUIPC4.dll
};

std::string replaced(std::string text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
    return text;
}

std::string numbered_gauges(int count) {
    std::string text = "[Window00]\r\n";
    for (int i = 0; i < count; ++i) {
        text += "gauge" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "=g!g, 1,1\r\n";
    }
    return text;
}

using Runner = std::function<int(const std::vector<std::string>& args, std::string* out)>;

// engine_setup itself, beside this program: its exit code, and all it printed.
int run_program(const std::vector<std::string>& args, std::string* out) {
    const fs::path folder = program_path().parent_path();
    fs::path program = find_child(folder, "engine_setup.exe", FileKind::file);
    program = program.empty() ? folder / "engine_setup" : program;
    std::string command = "\"" + shown(program) + "\"";
    for (const std::string& arg : args) {
        command += " \"" + arg + "\"";
    }
    command += " 2>&1";
#ifdef _WIN32
    // cmd /c takes off the outer pair of quotes.
    FILE* pipe = _wpopen(fs::u8path("\"" + command + "\"").wstring().c_str(), L"rb");
#else
    FILE* pipe = popen(command.c_str(), "r");
#endif
    if (pipe == nullptr) {
        *out = "cannot run " + command;
        return -1;
    }
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        out->append(buffer, got);
    }
#ifdef _WIN32
    return _pclose(pipe);
#else
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

void run_row(const Row& row, const Runner& run, const char* prefix) {
    SCOPED_TRACE(row.name);
    const fs::path root = fresh_folder(std::string(prefix) + row.name);
    const fs::path sim = root / "Sim";
    const fs::path aircraft =
        sim / "SimObjects" / "Airplanes" / fs::u8path("Plan\xC3\xA9 \xCE\xB1");
    const fs::path gau = root / "engine_start.gau";
    write_all(gau, gau_bytes);
    fs::create_directories(sim / "Modules");
    fs::create_directories(sim / "Gauges");
    if (row.fsuipc) {
        write_all(sim / "Modules" / "FSUIPC4.dll", "MZ");
    }
    write_all(aircraft / "aircraft.cfg", one_variation);
    if (!row.panel.empty()) {
        write_all(aircraft / "panel" / "panel.cfg", row.panel);
    }
    for (const auto& [path, bytes] : row.files) {
        write_all(path.rfind("sim/", 0) == 0 ? sim / fs::u8path(path.substr(4))
                                             : aircraft / fs::u8path(path),
                  bytes);
    }
    const fs::path checked = aircraft / fs::u8path(row.checked);
    const std::string before = read_all(checked);
    if (row.read_only) {
        fs::permissions(checked,
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
    for (const Step& step : row.steps) {
        std::vector<std::string> args;
        for (const std::string& arg : step.args) {
            args.push_back(replaced(replaced(replaced(arg, "{aircraft}", shown(aircraft)),
                                             "{airplanes}", shown(aircraft.parent_path())),
                                    "{gau}", shown(gau)));
        }
        std::string out;
        const int code = run(args, &out);
        SCOPED_TRACE(out);
        EXPECT_EQ(code, step.exit) << step.args[0];
        for (const std::string& line : step.says) {
            EXPECT_NE(out.find(replaced(line, "{aircraft}", shown(aircraft))), std::string::npos)
                << "no \"" << line << "\"";
        }
    }
    EXPECT_EQ(read_all(checked), row.after == "=" ? before : row.after);
    if (row.gau >= 0) {
        EXPECT_EQ(fs::exists(aircraft / "panel" / "engine_start.gau"), row.gau == 1);
    }
    std::error_code ec;
    for (fs::directory_iterator it(checked.parent_path(), ec), end; !ec && it != end; ++it) {
        EXPECT_NE(it->path().extension(), ".tmp") << it->path().u8string();
    }
}

std::vector<Row> fixture_rows() {
    const std::string plain = titles + "[Window00]\r\nfile=main.bmp\r\ngauge00=a!b, 1,2\r\n";
    const std::string odd = "// My panel, 2009\r\n; second comment\r\n\r\n[Window Titles]\r\n"
                            "   Window00 =  Main panel  \r\n\r\n[Window00]\r\nfile = main.bmp\r\n"
                            "  gauge00 =  a!b,  1, 2   // the clock\r\n\tgauge01=c!d,3,4\r\n"
                            "\r\n// end\r\n";
    const std::string no_window00 = "[Window01]\r\ngauge00=a!b\r\n[VCockpit01]\r\ngauge00=c!d\r\n";
    const std::string installed = titles + "[Window00]\r\ngauge00=a!b\r\ngauge01=" + ours + "\r\n";
    const std::string two_variations = "[fltsim.0]\r\npanel=\r\n[fltsim.1]\r\npanel=2d\r\n";
    const std::vector<std::string> install = {"install", "{aircraft}", "--gau", "{gau}"};
    const std::vector<std::string> check = {"check", "{aircraft}", "--gau", "{gau}"};
    const std::vector<std::string> remove = {"remove", "{aircraft}"};
    auto with = [](std::vector<std::string> args, std::vector<std::string> more) {
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    return {
        {"plain",
         plain,
         {},
         {{install,
           0,
           {"panel.cfg: {aircraft}", "kept the original panel.cfg as", "copied",
            "added line 7 to [Window00]", "gauge01=" + ours}}},
         plain + "gauge01=" + ours + "\r\n",
         "panel/panel.cfg",
         1},
        {"install_check_remove",
         plain,
         {},
         {{install, 0, {"added line 7"}},
          {check,
           0,
           {"gauge line: gauge01 in [Window00], line 7", "the simulator reads it",
            "version 2.0.0, the one shipped with engine_setup", "FSUIPC: ", "FSUIPC4.dll",
            "verdict: ready"}},
          {remove, 0, {"removed line 7 from [Window00]", "deleted"}},
          {check, 1, {"gauge line: none", "verdict: not ready"}}},
         "=",
         "panel/panel.cfg",
         0},
        {"crlf_comments_spacing",
         odd,
         {},
         {{install, 0, {"added line 11"}}},
         replaced(odd, "c!d,3,4\r\n", "c!d,3,4\r\ngauge02=" + ours + "\r\n")},
        {"lf_no_last_ending",
         "[Window00]\ngauge00=a!b",
         {},
         {{install, 0, {"added line 3"}}},
         "[Window00]\ngauge00=a!b\ngauge01=" + ours},
        {"gap",
         "[Window00]\r\ngauge00=a\r\ngauge01=b\r\ngauge02=c\r\ngauge03=d\r\ngauge04=e\r\n"
         "gauge05=f\r\ngauge07=g\r\n",
         {},
         {{install, 1, {"gap in its numbering: gauge06 is missing", "nothing changed"}}},
         "=",
         "panel/panel.cfg",
         0},
        {"installed_already",
         titles +
             "[Window00]\r\ngauge00=a!b\r\n  GAUGE01 = Engine_Start ! ENGINE_START,0,0,10,10\r\n",
         {{"panel/engine_start.gau", gau_bytes}},
         {{install,
           0,
           {"already installed: GAUGE01 in [Window00], line 6", "left as it is",
            "is already the one to install"}}},
         "="},
        {"other_gau_replaced",
         plain,
         {{"panel/engine_start.gau", "MZ old"}},
         {{install, 0, {"kept the other", "engine_start.gau.bak", "added line 7"}}},
         plain + "gauge01=" + ours + "\r\n"},
        {"several_panels",
         plain,
         {{"aircraft.cfg", two_variations},
          {"panel.2d/panel.cfg", plain},
          {"panel.old/panel.cfg", plain}},
         {{install, 1, {"use 2 panels: panel, panel.2d", "--panel NAME", "--all"}},
          {check, 1, {"use 2 panels", "verdict: not ready: no panel.cfg chosen"}},
          {with(install, {"--panel", "2d"}), 0, {"added line 7 to [Window00]", "panel.2d"}}},
         plain + "gauge01=" + ours + "\r\n",
         "panel.2d/panel.cfg"},
        {"several_panels_all",
         plain,
         {{"aircraft.cfg", two_variations}, {"PANEL.2D/Panel.cfg", plain}},
         {{with(install, {"--all"}), 0, {"PANEL.2D", "added line 7"}},
          {with(check, {"--all"}), 0, {"verdict: ready"}}},
         plain + "gauge01=" + ours + "\r\n",
         "PANEL.2D/Panel.cfg"},
        {"alias",
         "[fltsim]\r\nalias=Other Plane\\panel\r\n",
         {},
         {{install, 1, {"borrows the panel of Other Plane\\panel", "nothing changed"}},
          {check, 1, {"borrows the panel of Other Plane\\panel", "verdict: not ready"}}},
         "=",
         "panel/panel.cfg",
         0},
        {"no_window00",
         no_window00,
         {},
         {{install,
           1,
           {"no [Window00] in", "its windows: [Window01], [VCockpit01]", "--window NAME",
            "nothing changed"}},
          {with(install, {"--window", "Window07"}), 1, {"no [Window07] in"}}},
         "="},
        {"vc_window",
         "[fltsim]\r\ntitle=x\r\n" + no_window00,
         {},
         {{with(install, {"--window", "fltsim"}),
           1,
           {"[fltsim] holds no gauges the simulator reads",
            "its windows: [Window01], [VCockpit01]"}},
          {with(install, {"--window", "vcockpit01"}), 0, {"added line 7 to [VCockpit01]"}},
          {check, 0, {"gauge01 in [VCockpit01], line 7", "the simulator reads it"}}},
         "[fltsim]\r\ntitle=x\r\n" +
             replaced(no_window00, "c!d\r\n", "c!d\r\ngauge01=" + ours + "\r\n")},
        {"capital_keys",
         "[WINDOW00]\r\nGAUGE00=a!b\r\nGAUGE01=c!d\r\n",
         {},
         {{install, 0, {"GAUGE02=" + ours}}},
         "[WINDOW00]\r\nGAUGE00=a!b\r\nGAUGE01=c!d\r\nGAUGE02=" + ours + "\r\n"},
        {"over_100_gauges",
         numbered_gauges(105),
         {},
         {{install, 0, {"added line 107", "gauge105="}}},
         numbered_gauges(105) + "gauge105=" + ours + "\r\n"},
        {"read_only",
         plain,
         {},
         {{install, 1, {"read-only", "nothing changed"}}},
         "=",
         "panel/panel.cfg",
         0,
         true},
        {"remove_renumbers",
         "[Window00]\r\ngauge00=a\r\ngauge01=" + ours + "\r\ngauge02=b\r\ngauge03=c\r\n",
         {{"panel/engine_start.gau", gau_bytes}},
         {{with(remove, {"--dry-run"}), 0, {"would remove line 3", "would delete"}},
          {remove,
           0,
           {"removed line 3 from [Window00]", "renumber in [Window00]: gauge02 -> gauge01",
            "gauge03 -> gauge02", "deleted"}}},
         "[Window00]\r\ngauge00=a\r\ngauge01=b\r\ngauge02=c\r\n",
         "panel/panel.cfg",
         0},
        {"no_fsuipc",
         installed,
         {{"panel/engine_start.gau", gau_bytes}},
         {{check,
           1,
           {"the simulator reads it", "FSUIPC: not found", "six attempts",
            "verdict: not ready: FSUIPC is missing"}}},
         "=",
         "panel/panel.cfg",
         1,
         false,
         false},
        {"window_not_titled",
         titles + "[Window00]\r\n[Window02]\r\ngauge00=" + ours + "\r\n",
         {{"panel/engine_start.gau", gau_bytes}},
         {{check, 1, {"Window02 is not listed in [Window Titles]", "verdict: not ready"}}},
         "="},
        {"gap_before_ours",
         titles + "[Window00]\r\ngauge00=a\r\ngauge02=" + ours + "\r\n",
         {{"panel/engine_start.gau", gau_bytes}},
         {{check, 1, {"will not read it: gauge01 is missing before it"}}},
         "="},
        {"module_in_gauges_folder",
         installed,
         {{"sim/Gauges/Engine_Start.GAU", "MZ other"}},
         {{check,
           0,
           {"Engine_Start.GAU, version unknown", "not the one shipped", "verdict: ready"}}},
         "="},
        {"dry_run",
         plain,
         {},
         {{with(install, {"--dry-run"}), 0, {"would copy", "would add line 7 to [Window00]"}}},
         "=",
         "panel/panel.cfg",
         0},
        {"wrong_command_lines",
         plain,
         {},
         {{{"frobnicate", "{aircraft}"}, 2, {"unknown command frobnicate", "usage:"}},
          {{"install"}, 2, {"usage:"}},
          {with(check, {"--dry-run"}), 2, {"--dry-run goes with install or remove"}},
          {with(install, {"--window"}), 2, {"--window needs a value"}},
          {with(install, {"--frob"}), 2, {"unknown option --frob"}},
          {{"--help"}, 0, {"usage:"}}},
         "="},
        {"unclosed_header",
         "[Window00]\r\ngauge00=a\r\n[Window01\r\n",
         {},
         {{install, 1, {"never closes, on line 3", "nothing changed"}},
          {check, 1, {"never closes"}}},
         "="},
        {"place_in_any_case",
         plain,
         {},
         {{{"install", "{aircraft}/PANEL/Panel.CFG", "--gau", "{gau}"}, 0, {"added line 7"}},
          {{"check", "{aircraft}/Panel", "--gau", "{gau}"}, 0, {"verdict: ready"}},
          {{"check", "{airplanes}/PLAN\xC3\x89 \xCE\x91", "--gau", "{gau}"},
           0,
           {"verdict: ready"}}},
         plain + "gauge01=" + ours + "\r\n"},
        {"not_text",
         std::string("[Window00]\r\n\0\0\0", 15),
         {},
         {{install, 1, {"not a text file", "nothing changed"}}},
         "="},
        {"no_panel",
         "",
         {},
         {{install, 1, {"no panel folder with a panel.cfg"}},
          {{"install", "{aircraft}/nothing"}, 1, {"no such file or folder"}}},
         "",
         "panel/panel.cfg"},
    };
}

TEST(Setup, FixtureTable) {
    for (const Row& row : fixture_rows()) {
        run_row(row, run_setup, "setup_");
    }
}

TEST(Setup, FixtureTableThroughTheProgram) {
    for (const Row& row : fixture_rows()) {
        run_row(row, run_program, "program_");
    }
}

// A write that fails at any step (creating the temporary file, writing, flushing, putting it in
// place; for the backup, the module or panel.cfg) leaves panel.cfg as it was and nothing behind.
TEST(Setup, FailedWritesChangeNothing) {
    const std::string plain = titles + "[Window00]\r\ngauge00=a!b\r\n";
    for (int step = 1; step <= 12; ++step) {
        SCOPED_TRACE("failing step " + std::to_string(step));
        const fs::path root = fresh_folder("setup_faults");
        const fs::path panel = root / "plane" / "panel";
        write_all(panel / "panel.cfg", plain);
        write_all(root / "engine_start.gau", gau_bytes);
        file_faults = {step, 0};
        std::string out;
        const int code =
            run_setup({"install", shown(panel), "--gau", shown(root / "engine_start.gau")}, &out);
        file_faults = {0, 0};
        EXPECT_EQ(code, 1) << out;
        EXPECT_NE(out.find("cannot write"), std::string::npos) << out;
        EXPECT_EQ(read_all(panel / "panel.cfg"), plain);
        for (const fs::directory_entry& e : fs::directory_iterator(panel)) {
            EXPECT_NE(e.path().extension(), ".tmp") << e.path().u8string();
        }
    }
}

} // namespace

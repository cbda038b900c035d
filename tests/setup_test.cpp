// engine_setup's commands on small fixture trees (a simulator folder with Modules, an aircraft
// folder with aircraft.cfg and panel folders), through its command line: in this program as the
// program runs it, and then through the program itself beside this one (in the native build on
// the C library, in the win32 build under wine on Windows' wide calls). Each row ends with every
// file of a panel folder, bytes and all. Then a failure at every file step of install and of
// remove.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <regex>
#include <memory>
#include <tuple>
#include <utility>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "setup/commands/check.h"
#include "setup/commands/command_table.h"
#include "setup/faces/console_words.h"
#include "setup/faces/dialog_words.h"
#include "setup/faces/command_line.h"
#include "files/program.h"
#include "aircraft/folder_names.h"
#include "setup/changes/setup_log.h"
#include "tests/setup_files.h"

namespace {

using namespace setup_files;

const std::string ours = "engine_start!engine_start, 0,0,10,10";
const std::string module = fake_module();
const std::string titles = "[Window Titles]\r\nWindow00=Main\r\n\r\n";
const std::string one_variation = "[fltsim.0]\r\ntitle=Plane\r\npanel=\r\n";
const std::string panel_bak = "panel.cfg.engine_start.bak";

// `text` in UTF-16, as a version resource holds it.
std::string wide(const std::string& text) {
    std::string out;
    for (const char c : text) {
        out += c;
        out += '\0';
    }
    return out;
}

// A module of the version major.minor.patch.build.
std::string module_of_version(int major, int minor, int patch, int build = 0) {
    std::string bytes = fake_module();
    const std::uint32_t high = static_cast<std::uint32_t>(major) << 16 | minor;
    const std::uint32_t low = static_cast<std::uint32_t>(patch) << 16 | build;
    for (int i = 0; i < 4; ++i) {
        bytes[0x108 + i] = static_cast<char>(high >> (8 * i));
        bytes[0x10C + i] = static_cast<char>(low >> (8 * i));
    }
    return bytes;
}

// A panel folder's log as engine_setup leaves it after copying `bytes` in as its module.
std::string log_of_copy(const std::string& bytes) {
    return "2026-12-15 06:09:16 engine_setup install \"Plane\"\r\n  copied: engine_start.gau (" +
           module_sign(bytes) + ")\r\n  outcome: done\r\n\r\n";
}

struct Step {
    std::vector<std::string> args; // {aircraft}: the aircraft folder, {airplanes}: its parent,
                                   // {gau}: the module to install, {sim}: the simulator's folder,
                                   // {root}: the row's folder (the current folder too).
                                   // {"=edit", path, bytes}: a hand edit of a file of the aircraft;
                                   // {"=delete", path}: one deleted by hand
    int exit;
    std::vector<std::string> says; // each somewhere in the output ("!..." : nowhere in it)
};

// How a row's tree differs from the usual one.
enum Setting : unsigned {
    read_only = 1,   // panel/panel.cfg made read-only
    no_fsuipc = 2,   // no sim/Modules/FSUIPC4.dll
    no_gauges = 4,   // no sim/Gauges folder
    outside = 8,     // the aircraft in {root}/Download, outside the simulator
    hold_gau = 16,   // panel/engine_start.gau held by another program during the steps
    hold_panel = 32, // panel/panel.cfg held so
    // Shared: panel/panel.cfg given a second name, root/other.cfg (a hard link); panel/panel.cfg
    // a symbolic link to root/shared.cfg; the panel folder a symbolic link to root/Shared panel.
    // A row whose link this system does not let the test make is left out, and says so.
    hard_linked = 64,
    cfg_linked = 128,
    folder_linked = 256,
    hold_log = 512, // panel/engine_setup.log held by another program during the steps
};

using MoreFiles = std::vector<std::pair<std::string, std::string>>;

// A row: its name, panel/panel.cfg ("": none), its steps and every file of the checked panel
// folder afterwards ("=": the bytes before). What differs from the usual tree and checks is
// added by name: Row{...}.with_files(...).checking_folder("panel.2d").with_setting(outside).
struct Row {
    const char* name;
    std::string panel;
    std::vector<Step> steps;
    Files after;
    // More files, under the aircraft folder (sim/: the simulator's, root/: the row's,
    // airplanes/: beside it).
    MoreFiles files = {};
    // The panel folder whose files `after` lists and whose log is read.
    const char* checked = "panel";
    unsigned settings = 0;
    // In the checked folder's engine_setup.log, in this order ({"-"}: no log there); empty: the
    // log is not looked at. The log is never one of `after`'s files.
    std::vector<std::string> log = {};

    Row with_files(MoreFiles more) && {
        files = std::move(more);
        return std::move(*this);
    }
    Row checking_folder(const char* folder) && {
        checked = folder;
        return std::move(*this);
    }
    Row with_setting(Setting setting) && {
        settings |= setting;
        return std::move(*this);
    }
    Row with_log(std::vector<std::string> lines) && {
        log = std::move(lines);
        return std::move(*this);
    }
};

using Runner = std::function<int(const std::vector<std::string>& args, std::string* out)>;

// Another engine_setup to run the table through, every row of it: ES_SETUP_PROGRAM, its path
// (an unzipped release's, say); empty when not set.
std::string other_program() {
#ifdef _WIN32
    const wchar_t* path = _wgetenv(L"ES_SETUP_PROGRAM"); // the variable's own characters
    return path == nullptr ? "" : fs::path(path).u8string();
#else
    const char* path = std::getenv("ES_SETUP_PROGRAM");
    return path == nullptr ? "" : path;
#endif
}

// engine_setup beside this program.
fs::path setup_program() {
    const fs::path folder = program_path().parent_path();
    const fs::path program = find_child(folder, "engine_setup.exe", FileKind::file);
    return program.empty() ? folder / "engine_setup" : program;
}

// The engine_setup `program`: its exit code, and all it printed.
int run_program_at(const fs::path& program, const std::vector<std::string>& args,
                   std::string* out) {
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

// The engine_setup the rows run through: ES_SETUP_PROGRAM's, else the one beside this program.
fs::path the_program() {
    return other_program().empty() ? setup_program() : fs::u8path(other_program());
}

int run_program(const std::vector<std::string>& args, std::string* out) {
    return run_program_at(the_program(), args, out);
}

// The folders of a row's tree.
struct Tree {
    fs::path root, sim, aircraft, gau;
    std::string fill(const std::string& text) const {
        std::string out = replaced(text, "{aircraft}", shown(aircraft));
        out = replaced(out, "{airplanes}", shown(aircraft.parent_path()));
        out = replaced(out, "{gau}", shown(gau));
        out = replaced(out, "{sim}", shown(sim));
        return replaced(out, "{root}", shown(root));
    }
};

Tree make_tree(const Row& row, const char* prefix) {
    Tree tree;
    tree.root = fresh_folder(std::string(prefix) + row.name);
    tree.sim = tree.root / "Sim";
    tree.aircraft =
        (row.settings & outside ? tree.root / "Download" : tree.sim / "SimObjects" / "Airplanes") /
        fs::u8path("Plan\xC3\xA9 \xCE\xB1");
    tree.gau = tree.root / "engine_start.gau"; // the release folder, the current folder too
    write_all(tree.gau, module);
    fs::create_directories(tree.sim / "Modules");
    if (!(row.settings & no_gauges)) {
        fs::create_directories(tree.sim / "Gauges");
    }
    if (!(row.settings & no_fsuipc)) {
        write_all(tree.sim / "Modules" / "FSUIPC4.dll", "MZ");
    }
    write_all(tree.aircraft / "aircraft.cfg", one_variation);
    if (!row.panel.empty()) {
        write_all(tree.aircraft / "panel" / "panel.cfg", row.panel);
    }
    for (const auto& [path, bytes] : row.files) {
        const std::pair<const char*, fs::path> places[] = {
            {"sim/", tree.sim}, {"root/", tree.root}, {"airplanes/", tree.aircraft.parent_path()}};
        fs::path where = tree.aircraft / fs::u8path(path);
        for (const auto& [prefix, folder] : places) {
            if (path.rfind(prefix, 0) == 0) {
                where = folder / fs::u8path(path.substr(std::string(prefix).size()));
            }
        }
        write_all(where, bytes);
    }
    std::error_code ec;
    const fs::path panel = tree.aircraft / "panel";
    if (row.settings & hard_linked) {
        fs::create_hard_link(panel / "panel.cfg", tree.root / "other.cfg", ec);
    }
    if (row.settings & cfg_linked) {
        fs::rename(panel / "panel.cfg", tree.root / "shared.cfg");
        fs::create_symlink(tree.root / "shared.cfg", panel / "panel.cfg", ec);
    }
    if (row.settings & folder_linked) {
        fs::rename(panel, tree.root / "Shared panel");
        fs::create_directory_symlink(tree.root / "Shared panel", panel, ec);
    }
    if (ec) {
        std::printf("row %s left out: no link made here (%s)\n", row.name, ec.message().c_str());
        tree.root.clear();
    }
    return tree;
}

// What install and remove promise, asked of check after each that exits 0 (not a dry run):
// after install the simulator loads the gauge (FSUIPC may still be missing), after remove no
// line of ours is read.
void expect_check_agrees(const std::vector<std::string>& args, int code, const Runner& run) {
    if (code != 0 || (args[0] != "install" && args[0] != "remove") ||
        std::find(args.begin(), args.end(), "--dry-run") != args.end()) {
        return;
    }
    std::vector<std::string> check = {"check", args[1]};
    for (std::size_t i = 2; i + 1 < args.size(); ++i) {
        if (args[i] == "--panel" || args[i] == "--gau" || args[i] == "--simulator") {
            check.insert(check.end(), {args[i], args[i + 1]});
        }
    }
    if (std::find(args.begin(), args.end(), "--all") != args.end()) {
        check.push_back("--all");
    }
    std::string out;
    run(check, &out);
    if (args[0] == "install") {
        const std::string fsuipc = "verdict: not ready: FSUIPC is missing";
        std::size_t at = 0;
        for (; (at = out.find("verdict: not ready: ", at)) != std::string::npos; ++at) {
            EXPECT_EQ(out.compare(at, fsuipc.size(), fsuipc), 0) << "check after install:\n" << out;
        }
    } else {
        EXPECT_EQ(out.find(": the simulator reads it"), std::string::npos)
            << "check after remove:\n"
            << out;
    }
}

void run_row(const Row& row, const Runner& run, const char* prefix) {
    SCOPED_TRACE(row.name);
    const Tree tree = make_tree(row, prefix);
    if (tree.root.empty()) {
        return;
    }
    const fs::path checked = tree.aircraft / fs::u8path(row.checked);
    const Files before = files_in(checked);
    if (row.settings & read_only) {
        fs::permissions(checked / "panel.cfg",
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
    const fs::path was = fs::current_path();
    fs::current_path(tree.root);
    {
        std::vector<std::unique_ptr<HeldFile>> held;
        for (const auto& [setting, name] :
             {std::pair{hold_gau, "engine_start.gau"}, std::pair{hold_panel, "panel.cfg"},
              std::pair{hold_log, "engine_setup.log"}}) {
            if (row.settings & setting) {
                held.push_back(std::make_unique<HeldFile>(tree.aircraft / "panel" / name));
            }
        }
        for (const Step& step : row.steps) {
            if (step.args[0] == "=edit") {
                write_all(tree.aircraft / fs::u8path(step.args[1]), step.args[2]);
                continue;
            }
            if (step.args[0] == "=delete") {
                fs::remove(tree.aircraft / fs::u8path(step.args[1]));
                continue;
            }
            std::vector<std::string> args;
            for (const std::string& arg : step.args) {
                args.push_back(tree.fill(arg));
            }
            std::string out;
            const int code = run(args, &out);
            SCOPED_TRACE(out);
            EXPECT_EQ(code, step.exit) << step.args[0];
            expect_check_agrees(args, code, run);
            for (const std::string& line : step.says) {
                if (line[0] == '!') {
                    EXPECT_EQ(out.find(tree.fill(line.substr(1))), std::string::npos)
                        << "\"" << line.substr(1) << "\", where it was not to be";
                    continue;
                }
                EXPECT_NE(out.find(tree.fill(line)), std::string::npos) << "no \"" << line << "\"";
            }
        }
    }
    fs::current_path(was);
    Files expected = row.after;
    for (auto& [name, bytes] : expected) {
        if (bytes == "=") {
            bytes = before.count(name) ? before.at(name) : "(not there before)";
        }
    }
    Files is = files_in(checked);
    const std::string log = is.count("engine_setup.log") ? is["engine_setup.log"] : "-";
    is.erase("engine_setup.log");
    EXPECT_EQ(files_differ(is, expected), "");
    if (row.log == std::vector<std::string>{"-"}) {
        EXPECT_EQ(log, "-") << "a log, where none was to be";
        return;
    }
    std::size_t at = 0;
    for (const std::string& line : row.log) {
        const std::string meant = tree.fill(replaced(line, "{panel}/", shown(checked / "")));
        const std::size_t found = log.find(meant, at);
        EXPECT_NE(found, std::string::npos) << "no \"" << meant << "\" in the log:\n" << log;
        at = found == std::string::npos ? at : found + meant.size();
    }
}

std::vector<Row> fixture_rows() {
    const std::string plain = titles + "[Window00]\r\nfile=main.bmp\r\ngauge00=a!b, 1,2\r\n";
    const std::string plain_installed = plain + "gauge01=" + ours + "\r\n";
    const std::string no_window00 = "[Window01]\r\ngauge00=a!b\r\n[VCockpit01]\r\ngauge00=c!d\r\n";
    const std::string installed = titles + "[Window00]\r\ngauge00=a!b\r\ngauge01=" + ours + "\r\n";
    const std::string two_variations = "[fltsim.0]\r\npanel=\r\n[fltsim.1]\r\npanel=2d\r\n";
    const std::string other_module = fake_module(false, 7);
    const std::string gap = titles + "[Window00]\r\ngauge00=a\r\ngauge02=b\r\n";
    // A 32-bit DLL with a version resource that is not engine_start's.
    const std::string another_dll =
        replaced(module, wide("engine_start.gau"), wide("other_gaug.gau"));
    const std::string not_the_module =
        "verdict: not ready: the engine_start.gau the simulator finds is not the module";
    // [GeneralEngineData] of `count` engines of engine_type `type`, values with comments.
    auto engines = [](int type, int count) {
        std::string text =
            "[GeneralEngineData]\r\nengine_type = " + std::to_string(type) + " ; 0 piston\r\n";
        for (int n = 0; n < count; ++n) {
            text += "Engine." + std::to_string(n) + " = -1.5, " + std::to_string(n) +
                    ", 0 // engine " + std::to_string(n + 1) + "\r\n";
        }
        return text;
    };
    const std::vector<std::string> install = {"install", "{aircraft}", "--gau", "{gau}"};
    const std::vector<std::string> check = {"check", "{aircraft}", "--gau", "{gau}"};
    const std::vector<std::string> remove = {"remove", "{aircraft}"};
    auto with = [](std::vector<std::string> args, std::vector<std::string> more) {
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    // The command line without its last word (install's module, to name another).
    auto remove_of = [](std::vector<std::string> args) {
        args.pop_back();
        return args;
    };
    // The panel folder after a first install into `text` that made it `result`.
    auto after_install = [&](const std::string& text, const std::string& result) {
        return Files{{"panel.cfg", result}, {panel_bak, text}, {"engine_start.gau", module}};
    };
    const Files as_before = {{"panel.cfg", "="}};
    const Files as_before_gau = {{"panel.cfg", "="}, {"engine_start.gau", module}};
    return {
        {"plain",
         plain,
         {{install,
           0,
           {"panel.cfg: {aircraft}", "kept the original panel.cfg as", "copied",
            "added line 7 to [Window00]", "gauge01=" + ours}}},
         after_install(plain, plain_installed)},
        {"install_check_remove",
         plain,
         {{install, 0, {"added line 7"}},
          {check,
           0,
           {"gauge line: gauge01 in [Window00], line 7", "the simulator reads it",
            "version 2.0.0, the one shipped with engine_setup", "FSUIPC: ", "FSUIPC4.dll",
            "verdict: ready"}},
          {remove, 0, {"removed line 7 from [Window00]", "deleted", "left behind: ", panel_bak}},
          {check, 1, {"gauge line: none", "verdict: not ready"}}},
         {{"panel.cfg", plain}, {panel_bak, plain}}},
        {"gap",
         "[Window00]\r\ngauge00=a\r\ngauge01=b\r\ngauge02=c\r\ngauge03=d\r\ngauge04=e\r\n"
         "gauge05=f\r\ngauge07=g\r\n",
         {{install, 1, {"gauge06 is missing", "stops reading", "nothing changed"}}},
         as_before},
        Row{"installed_already",
            titles + "[Window00]\r\ngauge00=a!b\r\n"
                     "  GAUGE01 = Engine_Start ! ENGINE_START,0,0,10,10\r\n",
            {{install,
              0,
              {"already installed: GAUGE01 in [Window00], line 6", "left as it is",
               "is already the one to install"}}},
            as_before_gau}
            .with_files({{"panel/engine_start.gau", module}}),
        Row{"installed_but_not_read",
            gap + "gauge03=" + ours + "\r\n",
            {{install,
              1,
              {"already installed: gauge03", "the simulator will not read it", "gauge01 is missing",
               "nothing changed"}},
             {check, 1, {"will not read it: gauge01 is missing", "verdict: not ready"}}},
            as_before_gau}
            .with_files({{"panel/engine_start.gau", module}}),
        Row{"other_gau_replaced_then_back",
            plain,
            {{install, 0, {"kept the other", "engine_start.gau.bak", "added line 7"}},
             {remove,
              0,
              {"removed line 7", "put back the engine_start.gau that install replaced",
               "left behind: ", "engine_start.gau.bak"}}},
            {{"panel.cfg", plain},
             {panel_bak, plain},
             {"engine_start.gau", other_module},
             {"engine_start.gau.bak", other_module}}}
            .with_files({{"panel/engine_start.gau", other_module}}),
        {"install_remove_edit_install",
         plain,
         {{install, 0, {"kept the original panel.cfg as"}},
          {remove, 0, {"removed line 7"}},
          {{"=edit", "panel/panel.cfg", plain + "gauge01=x!y\r\n"}, 0, {}},
          {install,
           0,
           {"kept panel.cfg as it was before this change as", "panel.cfg.engine_start.2.bak",
            "gauge02="}}},
         {{"panel.cfg", plain + "gauge01=x!y\r\ngauge02=" + ours + "\r\n"},
          {panel_bak, plain},
          {"panel.cfg.engine_start.2.bak", plain + "gauge01=x!y\r\n"},
          {"engine_start.gau", module}}},
        Row{"several_panels",
            plain,
            {{install, 1, {"use 2 panels: panel, panel.2d", "--panel NAME", "--all"}},
             {check, 1, {"use 2 panels", "verdict: not ready: no panel.cfg chosen"}},
             {with(install, {"--panel", "2d"}), 0, {"added line 7 to [Window00]", "panel.2d"}}},
            after_install(plain, plain_installed)}
            .with_files({{"aircraft.cfg", two_variations},
                         {"panel.2d/panel.cfg", plain},
                         {"panel.old/panel.cfg", plain}})
            .checking_folder("panel.2d"),
        Row{"several_panels_all",
            plain,
            {{with(install, {"--all"}),
              0,
              {"PANEL.2D", "added line 7",
               "what became of each panel folder:", "PANEL.2D: installed"}},
             {with(check, {"--all"}), 0, {"verdict: ready", "!what became"}},
             {with(install, {"--all"}), 0, {"PANEL.2D: unchanged"}},
             {with(remove, {"--all", "--dry-run"}),
              0,
              {"what would become of each panel folder:", "PANEL.2D: would remove",
               "would leave behind: ", "!left behind"}}},
            {{"Panel.cfg", plain_installed},
             {"Panel.cfg.engine_start.bak", plain},
             {"engine_start.gau", module}}}
            .with_files({{"aircraft.cfg", two_variations}, {"PANEL.2D/Panel.cfg", plain}})
            .checking_folder("PANEL.2D"),
        Row{"all_with_a_refused_first_panel",
            gap,
            {{with(install, {"--all"}),
              1,
              {"gauge01 is missing", "added line 7",
               "panel: refused: the window's gauge lines are not numbered as the simulator "
               "reads them",
               "panel.2d: installed"}}},
            after_install(plain, plain_installed)}
            .with_files({{"aircraft.cfg", two_variations}, {"panel.2d/panel.cfg", plain}})
            .checking_folder("panel.2d"),
        Row{"aircraft_cfg_comments_and_quotes",
            plain,
            {{install, 0, {"added line 7"}}},
            after_install(plain, plain_installed)}
            .with_files(
                {{"aircraft.cfg", "[FLTSIM.1]\r\ntitle=B\r\n\tpanel\t=\t\"\"\t; panel folder\r\n"
                                  "[fltsim.0]\r\ntitle=A\r\npanel = \"\" // the same\r\n"},
                 {"panel.2d/panel.cfg", plain}}),
        Row{"alias_not_installed",
            "[fltsim]\r\nalias=Other Plane\\panel ; the other's\r\n",
            {{install,
              1,
              {"borrows the panel of Other Plane\\panel", "Other Plane",
               "run engine_setup install on that aircraft", "the change will count for both",
               "nothing changed"}},
             {remove, 1, {"run engine_setup remove on that aircraft"}},
             {check,
              1,
              {"borrows the panel of Other Plane\\panel", "Other Plane", "gauge line: none",
               "verdict: not ready"}}},
            as_before}
            .with_files({{"airplanes/Other Plane/Panel/panel.cfg", plain}}),
        Row{"alias_installed",
            "[fltsim]\r\nalias=Other Plane\\panel\r\n",
            {{check,
              0,
              {"borrows the panel of Other Plane\\panel", "the simulator reads it",
               "the one shipped", "verdict: ready"}}},
            as_before}
            .with_files({{"airplanes/Other Plane/panel/panel.cfg", plain_installed},
                         {"airplanes/Other Plane/panel/engine_start.gau", module}}),
        {"alias_missing",
         "[fltsim]\r\nalias=Other Plane\\panel\r\n",
         {{check, 1, {"holds no panel.cfg", "verdict: not ready"}}},
         as_before},
        {"no_window00",
         no_window00,
         {{install,
           1,
           {"no [Window00] in", "; the windows the simulator reads in it: [VCockpit01];",
            "--window NAME", "nothing changed"}},
          {with(install, {"--window", "Window07"}), 1, {"no [Window07] in"}},
          {with(install, {"--window", "Window01"}),
           1,
           {"no [Window Titles] section", "nothing changed"}}},
         as_before},
        {"window_not_listed",
         "[Window Titles]\r\nWindow01=Second\r\n[Window01]\r\ngauge00=a!b\r\n",
         {{with(install, {"--window", "Window01"}),
           1,
           {"[Window Titles] has no Window00", "never opens Window01", "nothing changed"}}},
         as_before},
        {"vc_window",
         "[fltsim]\r\ntitle=x\r\n" + no_window00,
         {{with(install, {"--window", "fltsim"}),
           1,
           {"[fltsim] holds no gauges the simulator reads; the windows the simulator reads in it: "
            "[VCockpit01];"}},
          {with(install, {"--window", "vcockpit01"}), 0, {"added line 7 to [VCockpit01]"}},
          {check, 0, {"gauge01 in [VCockpit01], line 7", "the simulator reads it"}}},
         after_install("[fltsim]\r\ntitle=x\r\n" + no_window00,
                       "[fltsim]\r\ntitle=x\r\n" +
                           replaced(no_window00, "c!d\r\n", "c!d\r\ngauge01=" + ours + "\r\n"))},
        {"keys_of_another_width",
         titles + "[Window00]\r\ngauge00=a\r\ngauge1=b\r\ngauge002=c\r\n",
         {{install, 1, {"gauge1, gauge002", "nothing changed"}}},
         as_before},
        Row{"keys_of_another_width_remove",
            titles + "[Window00]\r\ngauge00=a\r\ngauge01=" + ours + "\r\ngauge2=b\r\n",
            {{remove, 1, {"gauge2", "nothing changed"}},
             {check, 1, {"not written with two digits", "verdict: not ready"}}},
            as_before_gau}
            .with_files({{"panel/engine_start.gau", module}}),
        {"html_gauges",
         titles + "[Window00]\r\nhtmlgauge00=a/b.html, 0,0,10,10\r\n",
         {{install, 1, {"only htmlgaugeNN lines", "loads no .gau", "nothing changed"}},
          {check, 1, {"htmlgaugeNN", "verdict: not ready"}}},
         as_before},
        Row{"outside_any_simulator",
            plain,
            {{install, 1, {"is outside any simulator", "--simulator DIR", "nothing changed"}},
             {check, 1, {"outside any simulator", "verdict: not ready"}},
             {with(install, {"--simulator", "{sim}"}), 0, {"added line 7"}},
             {with(check, {"--simulator", "{sim}"}), 0, {"verdict: ready"}},
             {with(check, {"--simulator", "{root}"}), 1, {"holds no Modules folder"}}},
            after_install(plain, plain_installed)}
            .with_setting(outside),
        Row{"gau_not_a_module",
            plain,
            {{{"install", "{aircraft}", "--gau", "{root}/notes.txt"},
              1,
              {"is not engine_start.gau", "not a Windows module file", "nothing changed"}},
             {{"install", "{aircraft}", "--gau", "{root}/setup.exe"},
              1,
              {"is not engine_start.gau", "a program (.exe)", "nothing changed"}},
             {{"install", "{aircraft}", "--gau", "{root}/nothing.gau"},
              1,
              {"no engine_start.gau to install", "nothing changed"}}},
            as_before}
            .with_files(
                {{"root/notes.txt", "not a module"}, {"root/setup.exe", fake_module(true)}}),
        Row{"no_gauges_folder",
            installed,
            {{check,
              1,
              {"module: no engine_start.gau in", "has no Gauges folder",
               "verdict: not ready: the simulator finds no engine_start.gau"}}},
            as_before}
            .with_setting(no_gauges),
        Row{"gau_in_use",
            plain,
            {{with(install, {"--dry-run"}),
              1,
              {"engine_start.gau: in use: close the simulator, "
               "or the program that has it open, and run again",
               "nothing changed"}},
             {install, 1, {"in use: close the simulator", "nothing changed"}}},
            {{"panel.cfg", "="}, {"engine_start.gau", "="}}}
            .with_files({{"panel/engine_start.gau", other_module}})
            .with_setting(hold_gau),
        Row{"panel_in_use",
            installed,
            {{with(remove, {"--dry-run"}), 1, {"panel.cfg: in use", "nothing changed"}}},
            as_before}
            .with_setting(hold_panel),
        Row{"read_only",
            plain,
            {{with(install, {"--dry-run"}), 1, {"read-only", "nothing changed"}},
             {install, 1, {"read-only", "nothing changed"}}},
            as_before}
            .with_setting(read_only),
        Row{"users_files_named_as_the_temporary_ones",
            plain,
            {{install, 0, {"added line 7"}}, {remove, 0, {"removed line 7"}}},
            {{"panel.cfg", plain},
             {panel_bak, plain},
             {"panel.cfg.engine_start.tmp", "="},
             {"engine_start.gau.engine_start.tmp", "="}}}
            .with_files(
                {{"panel/panel.cfg.engine_start.tmp", "a user's notes"},
                 {"panel/engine_start.gau.engine_start.tmp", "another file of the user's"}}),
        Row{"remove_renumbers",
            titles + "[Window00]\r\ngauge00=a\r\ngauge01=" + ours +
                "\r\ngauge02=b\r\ngauge03=c\r\n",
            {{install, 0, {"already installed: gauge01", "copied"}},
             {with(remove, {"--dry-run"}),
              0,
              {"would remove line 6", "would renumber", "would delete",
               "would leave behind: ", "!left behind", "keeps before its changes"}},
             {remove,
              0,
              {"removed line 6 from [Window00]", "renumber in [Window00]: gauge02 -> gauge01",
               "gauge03 -> gauge02", "deleted", "kept the original panel.cfg"}}},
            {{"panel.cfg", titles + "[Window00]\r\ngauge00=a\r\ngauge01=b\r\ngauge02=c\r\n"},
             {panel_bak, titles + "[Window00]\r\ngauge00=a\r\ngauge01=" + ours +
                             "\r\ngauge02=b\r\ngauge03=c\r\n"}}},
        Row{"no_fsuipc",
            installed,
            {{check,
              1,
              {"the simulator reads it", "FSUIPC: not found", "six attempts",
               "verdict: not ready: FSUIPC is missing"}}},
            as_before_gau}
            .with_files({{"panel/engine_start.gau", module}})
            .with_setting(no_fsuipc),
        Row{"no_fsuipc_install_warns",
            plain,
            {{install, 0, {"added line 7", "note: FSUIPC not found"}}},
            after_install(plain, plain_installed)}
            .with_setting(no_fsuipc),
        Row{"window_not_titled",
            titles + "[Window00]\r\n[Window02]\r\ngauge00=" + ours + "\r\n",
            {{check, 1, {"[Window Titles] has no Window01", "verdict: not ready"}}},
            as_before_gau}
            .with_files({{"panel/engine_start.gau", module}}),
        Row{"module_in_gauges_folder",
            installed,
            {{check,
              0,
              {"Engine_Start.GAU, version 2.0.0.7", "not the one shipped", "verdict: ready"}}},
            as_before}
            .with_files({{"sim/Gauges/Engine_Start.GAU", other_module}}),
        Row{"module_in_gauges_folder_not_one",
            installed,
            {{check,
              1,
              {"Engine_Start.GAU is not engine_start.gau: it is not a Windows module file",
               "install puts the module in the panel folder, where the simulator looks first",
               "verdict: not ready: the engine_start.gau the simulator finds is not the module"}}},
            as_before}
            .with_files({{"sim/Gauges/Engine_Start.GAU", "MZ other"}}),
        // The panel folder's engine_start.gau is the one the simulator loads, whatever Gauges
        // holds.
        Row{"module_panel_folder_before_gauges",
            installed,
            {{check, 0, {"engine_start.gau, version 2.0.0.7", "verdict: ready"}},
             {{"=edit", "panel/engine_start.gau", "MZ"}, 0, {}},
             {check,
              1,
              {"engine_start.gau is not engine_start.gau: it is not a Windows module file",
               "the simulator finds it first", "engine_setup install replaces it",
               "verdict: not ready: the engine_start.gau the simulator finds is not the module"}}},
            {{"panel.cfg", "="}, {"engine_start.gau", "MZ"}}}
            .with_files({{"panel/engine_start.gau", other_module},
                         {"sim/Gauges/engine_start.gau", module}}),
        // A file named engine_start.gau beside our line that the simulator cannot load as the
        // gauge: each kind, said as it is.
        Row{"module_that_is_not_one",
            installed,
            {{check, 1, {"is not engine_start.gau: it is empty (0 bytes)", not_the_module}},
             {{"=edit", "panel/engine_start.gau", "<!DOCTYPE html>\r\n<html></html>\r\n"}, 0, {}},
             {check,
              1,
              {"is not engine_start.gau: it is not a Windows module file", not_the_module}},
             {{"=edit", "panel/engine_start.gau", fake_module(true)}, 0, {}},
             {check, 1, {"is not engine_start.gau: it is a program (.exe)", not_the_module}},
             {{"=edit", "panel/engine_start.gau", another_dll}, 0, {}},
             {check,
              1,
              {"is not engine_start.gau: it does not carry engine_start's version resource",
               not_the_module}}},
            {{"panel.cfg", "="}, {"engine_start.gau", another_dll}}}
            .with_files({{"panel/engine_start.gau", ""}}),
        // A 32-bit DLL with a version resource of its own is no engine_start.gau to install.
        Row{"gau_another_dll",
            plain,
            {{{"install", "{aircraft}", "--gau", "{root}/other.gau"},
              1,
              {"is not engine_start.gau: it does not carry engine_start's version resource",
               "nothing changed"}}},
            as_before}
            .with_files({{"root/other.gau", another_dll}}),
        Row{"gauge_line_before_a_gap",
            titles + "[Window00]\r\ngauge00=" + ours + "\r\ngauge01=a\r\ngauge03=b\r\n",
            {{check,
              0,
              {"gauge00 in [Window00], line 5", "the simulator reads it", "verdict: ready"}}},
            as_before_gau}
            .with_files({{"panel/engine_start.gau", module}}),
        Row{"section_written_twice",
            titles + "[Window00]\r\ngauge00=a\r\ngauge01=" + ours +
                "\r\n[Window00]\r\ngauge00=b\r\ngauge01=c\r\n",
            {{check,
              1,
              {"the simulator will not read it: [Window00] is written twice in the panel.cfg, on "
               "lines 4 and 7, and the simulator reads only one of them",
               "verdict: not ready: the gauge line is not read"}},
             {install, 1, {"already installed", "[Window00] is written twice", "nothing changed"}}},
            as_before_gau}
            .with_files({{"panel/engine_start.gau", module}}),
        // Install judges the folder as its change would leave it, and refuses where the
        // simulator would still not load the gauge.
        Row{"install_refused_where_the_gauge_would_not_load",
            plain,
            {{{"=edit", "aircraft.cfg", one_variation + engines(1, 2)}, 0, {}},
             {install,
              1,
              {"the simulator would load engine_start, but it could not start this aircraft's "
               "engines: the aircraft's engines are jet engines, and engine_start starts piston "
               "engines only",
               "!would still not load", "nothing changed"}},
             {check, 1, {"verdict: not ready: the aircraft's engines are jet engines"}},
             {{"=edit", "aircraft.cfg", "[fltsim.0]\r\ntitle=Plane\r\npanel=2d\r\n"}, 0, {}},
             {{"install", "{aircraft}/panel", "--gau", "{gau}"},
              1,
              {"(the simulator never loads it); they use: panel.2d",
               "choose one of those with --panel NAME", "nothing changed"}},
             {{"=edit", "aircraft.cfg", one_variation}, 0, {}},
             {{"=edit", "panel/panel.cfg", plain + "[Window00]\r\ngauge00=c!d\r\n"}, 0, {}},
             {install, 1, {"[Window00] is written twice", "nothing changed"}}},
            {{"panel.cfg", plain + "[Window00]\r\ngauge00=c!d\r\n"}}},
        Row{"window_titles_written_twice",
            titles + "[Window00]\r\ngauge00=" + ours + "\r\n[Window Titles]\r\nWindow00=Main\r\n",
            {{check,
              1,
              {"[Window Titles] is written twice in the panel.cfg, on lines 1 and 6",
               "verdict: not ready: the gauge line is not read"}}},
            as_before_gau}
            .with_files({{"panel/engine_start.gau", module}}),
        // A panel.cfg or panel folder shared with another place: a change would reach it there
        // too, or break the sharing.
        Row{"panel_cfg_hard_linked",
            installed,
            {{check,
              1,
              {"is shared with another file: it has 2 names (hard links)",
               "verdict: not ready: the panel.cfg is shared with another file"}},
             {remove, 1, {"is shared with another file: it has 2 names", "nothing changed"}},
             {with(install, {"--window", "Window01"}), 1, {"2 names (hard links)"}}},
            as_before_gau}
            .with_files({{"panel/engine_start.gau", module}})
            .with_setting(hard_linked),
        Row{"panel_cfg_linked",
            installed,
            {{check,
              1,
              {"is a link to another file", "replace the link with a copy of that file",
               "verdict: not ready: the panel.cfg is shared with another file"}},
             {remove, 1, {"is a link to another file", "nothing changed"}}},
            as_before_gau}
            .with_files({{"panel/engine_start.gau", module}})
            .with_setting(cfg_linked),
        Row{"panel_folder_linked",
            installed,
            {{check,
              1,
              {"is a link (or junction) to a folder shared with another place",
               "verdict: not ready: the panel folder is shared with another place"}},
             {remove, 1, {"is a link (or junction) to a folder shared", "nothing changed"}}},
            as_before_gau}
            .with_files({{"panel/engine_start.gau", module}})
            .with_setting(folder_linked),
        // From the aircraft folder, a panel folder, its panel.cfg or with --panel: only a panel
        // folder a variation uses is ever loaded.
        Row{"panel_folder_no_variation_uses",
            installed,
            {{{"check", "{aircraft}/panel", "--gau", "{gau}"},
              1,
              {"panel folder: no variation in", "uses panel; they use: panel.2d",
               "verdict: not ready: no variation of the aircraft uses this panel folder"}},
             {{"check", "{aircraft}/panel/panel.cfg", "--gau", "{gau}"},
              1,
              {"they use: panel.2d", "verdict: not ready: no variation"}},
             {with(check, {"--panel", "panel"}),
              1,
              {"they use: panel.2d", "verdict: not ready: no variation"}},
             {check,
              1,
              {"panel.2d", "gauge line: none", "verdict: not ready: the gauge is not installed"}},
             {{"check", "{aircraft}/panel.2d", "--gau", "{gau}"},
              1,
              {"panel folder: panel.2d, used by [fltsim.0] Plane, [fltsim.1] Plane, blue in"}}},
            as_before_gau}
            .with_files({{"aircraft.cfg", "[fltsim.0]\r\ntitle=Plane\r\npanel=2d\r\n"
                                          "[fltsim.1]\r\ntitle=Plane, blue\r\npanel=2D\r\n"},
                         {"panel/engine_start.gau", module},
                         {"panel.2d/panel.cfg", plain}}),
        Row{"panel_folder_of_no_variation",
            installed,
            {{{"check", "{aircraft}/panel", "--gau", "{gau}"},
              1,
              {"it has no variations ([fltsim.N] sections)", "verdict: not ready: no variation"}}},
            as_before_gau}
            .with_files({{"aircraft.cfg", "[General]\r\natc_type=Plane\r\n"},
                         {"panel/engine_start.gau", module}}),
        // The engines where aircraft.cfg, else engines.cfg, states them; the order Ctrl+E starts
        // them in; engines engine_start cannot start, in a pilot's words.
        Row{"engines",
            installed,
            {{check,
              0,
              {"engines: not stated (no [GeneralEngineData] in", "nor in an engines.cfg",
               "verdict: ready"}},
             {{"=edit", "aircraft.cfg", one_variation + engines(0, 2)}, 0, {}},
             {check,
              0,
              {"engines: 2 piston engines: Ctrl+E starts engine 2, then engine 1 "
               "([GeneralEngineData], line 4 of",
               "verdict: ready"}},
             {{"=edit", "aircraft.cfg", one_variation + engines(0, 4)}, 0, {}},
             {check,
              0,
              {"4 piston engines: Ctrl+E starts engine 3, then engine 4, then engine 2, then "
               "engine 1"}},
             {{"=edit", "aircraft.cfg", one_variation + engines(0, 3)}, 0, {}},
             {check, 0, {"3 piston engines: Ctrl+E starts engine 3, then engine 2, then engine 1"}},
             {{"=edit", "aircraft.cfg", one_variation + engines(0, 1)}, 0, {}},
             {check, 0, {"1 piston engine: Ctrl+E starts engine 1 ("}},
             {{"=edit", "aircraft.cfg", one_variation + engines(1, 2)}, 0, {}},
             {check,
              1,
              {"engines: the aircraft's engines are jet engines, and engine_start starts piston "
               "engines only (engine_type=1 and 2 Engine.N lines in [GeneralEngineData]",
               "verdict: not ready: the aircraft's engines are jet engines"}},
             {{"=edit", "aircraft.cfg", one_variation + engines(2, 1)}, 0, {}},
             {check, 1, {"verdict: not ready: the aircraft has no engine (engine_type 2)"}},
             {{"=edit", "aircraft.cfg", one_variation + engines(3, 1)}, 0, {}},
             {check,
              1,
              {"verdict: not ready: the aircraft's engines are helicopter turbine engines"}},
             {{"=edit", "aircraft.cfg", one_variation + engines(4, 1)}, 0, {}},
             {check, 1, {"verdict: not ready: the aircraft's engines are rocket engines"}},
             {{"=edit", "aircraft.cfg", one_variation + engines(5, 2)}, 0, {}},
             {check, 1, {"verdict: not ready: the aircraft's engines are turboprop engines"}},
             {{"=edit", "aircraft.cfg", one_variation + engines(0, 6)}, 0, {}},
             {check,
              1,
              {"verdict: not ready: the aircraft has 6 engines, and engine_start starts four at "
               "most"}},
             {{"=edit", "aircraft.cfg", one_variation + engines(0, 0)}, 0, {}},
             {check, 1, {"verdict: not ready: the aircraft states no engine (no Engine.N line)"}},
             {{"=edit", "aircraft.cfg",
               one_variation + "[GeneralEngineData]\r\nengine_type=7\r\nEngine.0=0,0,0\r\n"},
              0,
              {}},
             {check, 1, {"engine_type is 7, no kind of engine the simulator knows"}},
             {{"=edit", "aircraft.cfg",
               one_variation + "[GeneralEngineData]\r\nEngine.0=0,0,0\r\nEngine.1=0,0,0\r\n"},
              0,
              {}},
             {check,
              0,
              {"engines: 2 engines of a kind not stated (no engine_type= in",
               "if piston, Ctrl+E starts engine 2, then engine 1"}},
             // Not in aircraft.cfg: engines.cfg beside it.
             {{"=edit", "aircraft.cfg", one_variation}, 0, {}},
             {{"=edit", "engines.cfg", engines(5, 1)}, 0, {}},
             {check,
              1,
              {"engines.cfg)", "verdict: not ready: the aircraft's engines are turboprop engines"}},
             {{"=edit", "aircraft.cfg", one_variation + engines(0, 2)}, 0, {}},
             {check, 0, {"2 piston engines", "aircraft.cfg)", "verdict: ready"}}},
            as_before_gau}
            .with_files({{"panel/engine_start.gau", module}}),
        // aircraft.cfg as the simulator reads it: not there, UTF-16, a variation it never reads
        // ([fltsim.old], one after a gap), a section written twice: install refuses, check is
        // not ready, each naming the file and what it could not read.
        Row{"aircraft_cfg_as_the_simulator_reads_it",
            plain,
            {{{"=delete", "aircraft.cfg"}, 0, {}},
             {install, 1, {"holds no aircraft.cfg: engine_setup cannot tell", "nothing changed"}},
             {check, 1, {"verdict: not ready: the aircraft folder holds no aircraft.cfg"}},
             {{"=edit", "aircraft.cfg", "\xFF\xFE" + wide(one_variation)}, 0, {}},
             {install, 1, {"aircraft.cfg is saved as Unicode (UTF-16)", "nothing changed"}},
             {check,
              1,
              {"aircraft.cfg is saved as Unicode (UTF-16)",
               "verdict: not ready: its aircraft.cfg cannot be read"}},
             {{"=edit", "aircraft.cfg", "[fltsim.old]\r\npanel=\r\n[fltsim.0]\r\npanel=2d\r\n"},
              0,
              {}},
             {{"install", "{aircraft}/panel", "--gau", "{gau}"},
              1,
              {"(the simulator never loads it); they use: panel.2d"}},
             {{"=edit", "aircraft.cfg", "[fltsim.0]\r\npanel=2d\r\n[fltsim.2]\r\npanel=\r\n"},
              0,
              {}},
             {{"install", "{aircraft}/panel", "--gau", "{gau}"},
              1,
              {"(the simulator never loads it); they use: panel.2d"}},
             {{"=edit", "aircraft.cfg", one_variation + "[fltsim.0]\r\ntitle=Old\r\nalias=x\r\n"},
              0,
              {}},
             {install,
              1,
              {"aircraft.cfg: [fltsim.0] is written twice, on lines 1 and 4", "nothing changed"}},
             {check, 1, {"verdict: not ready: its aircraft.cfg cannot be read"}},
             {{"=edit", "aircraft.cfg", one_variation + engines(0, 2) + engines(1, 2)}, 0, {}},
             {install, 1, {"[GeneralEngineData] is written twice, on lines 4 and 8"}}},
            as_before},
        // Our line's number used by another gauge line too: the simulator loads one of them.
        Row{"our_number_used_twice",
            titles + "[Window00]\r\ngauge00=a!b\r\ngauge01=" + ours + "\r\ngauge01=c!d\r\n",
            {{check,
              1,
              {"gauge01 is used twice in [Window00], on lines 6 and 7",
               "verdict: not ready: the gauge line is not read"}},
             {install,
              1,
              {"gauge01 is used twice in [Window00], on lines 6 and 7", "nothing changed"}}},
            as_before_gau}
            .with_files({{"panel/engine_start.gau", module}}),
        // With no panel folder chosen, check still says the engines, and what install can never
        // put right comes first in its verdict.
        Row{"engines_with_no_panel_chosen",
            plain,
            {{{"check", "{aircraft}"},
              1,
              {"engines: the aircraft's engines are jet engines",
               "verdict: not ready: the aircraft's engines are jet engines"}},
             {{"=edit", "aircraft.cfg", two_variations + engines(0, 2)}, 0, {}},
             {{"check", "{aircraft}"},
              1,
              {"engines: 2 piston engines: Ctrl+E starts engine 2, then engine 1",
               "verdict: not ready: no panel.cfg chosen"}}},
            as_before}
            .with_files(
                {{"aircraft.cfg", two_variations + engines(1, 2)}, {"panel.2d/panel.cfg", plain}}),
        {"dry_run",
         plain,
         {{with(install, {"--dry-run"}),
           0,
           {"would keep the original panel.cfg", "would copy", "would add line 7 to [Window00]"}}},
         as_before},
        {"wrong_command_lines",
         plain,
         {{{"frobnicate", "{aircraft}"}, 2, {"unknown command frobnicate", "usage:"}},
          {{"install"}, 2, {"usage:"}},
          {with(check, {"--dry-run"}), 2, {"--dry-run goes with install or remove"}},
          {with(install, {"--remove-any-module"}), 2, {"--remove-any-module goes with remove"}},
          {with(check, {"--replace-newer"}), 2, {"--replace-newer goes with install"}},
          {with(install, {"--window"}), 2, {"--window needs a value"}},
          {with(install, {"--frob"}), 2, {"unknown option --frob"}},
          {{"--help"}, 0, {"usage:"}}},
         as_before},
        // A panel.cfg that cannot be read (each kind: panel_text_test.cpp).
        {"unclosed_header",
         "[Window00]\r\ngauge00=a\r\n[Window01\r\n",
         {{install,
           1,
           {"panel.cfg has a section header that never closes, on line 3", "nothing changed"}},
          {check, 1, {"never closes", "verdict: not ready"}}},
         as_before},
        {"place_in_any_case",
         plain,
         {{{"install", "{aircraft}/PANEL/Panel.CFG", "--gau", "{gau}"}, 0, {"added line 7"}},
          {{"check", "{aircraft}/Panel", "--gau", "{gau}"}, 0, {"verdict: ready"}},
          {{"check", "{airplanes}/PLAN\xC3\x89 \xCE\x91", "--gau", "{gau}"},
           0,
           {"verdict: ready"}}},
         after_install(plain, plain_installed)},
        // Backups over successive changes: each new text kept once, under a number of its own.
        {"backups_over_successive_changes",
         plain,
         {{install, 0, {}},
          {remove, 0, {}},
          {{"=edit", "panel/panel.cfg", plain + "gauge01=x!y\r\n"}, 0, {}},
          {install, 0, {"panel.cfg.engine_start.2.bak"}},
          {remove, 0, {}},
          {{"=edit", "panel/panel.cfg", plain + "gauge01=x!y\r\ngauge02=z!w\r\n"}, 0, {}},
          {install, 0, {"panel.cfg.engine_start.3.bak"}},
          {remove, 0, {}},
          {install, 0, {"gauge03="}}},
         {{"panel.cfg", plain + "gauge01=x!y\r\ngauge02=z!w\r\ngauge03=" + ours + "\r\n"},
          {panel_bak, plain},
          {"panel.cfg.engine_start.2.bak", plain + "gauge01=x!y\r\n"},
          {"panel.cfg.engine_start.3.bak", plain + "gauge01=x!y\r\ngauge02=z!w\r\n"},
          {"engine_start.gau", module}}},
        Row{"backup_numbered_past_9999",
            plain,
            {{install, 0, {"panel.cfg.engine_start.10001.bak"}}},
            {{"panel.cfg", plain_installed},
             {"panel.cfg.engine_start.9999.bak", "older"},
             {"panel.cfg.engine_start.10000.bak", "old"},
             {"panel.cfg.engine_start.10001.bak", plain},
             {"engine_start.gau", module}}}
            .with_files({{"panel/panel.cfg.engine_start.9999.bak", "older"},
                         {"panel/panel.cfg.engine_start.10000.bak", "old"}}),
        // Remove after updates: what the user had before the first install comes back, never
        // a module engine_setup put there itself.
        Row{"remove_after_one_update",
            plain,
            {{with(remove_of(install), {"{root}/v1/engine_start.gau"}), 0, {}},
             {install, 0, {"kept the other"}},
             {remove, 0, {"deleted"}},
             {remove, 0, {"no engine_start line"}}},
            {{"panel.cfg", plain},
             {panel_bak, plain},
             {"engine_start.gau.bak", fake_module(false, 1)}}}
            .with_files({{"root/v1/engine_start.gau", fake_module(false, 1)}}),
        Row{"remove_after_two_updates",
            plain,
            {{with(remove_of(install), {"{root}/v1/engine_start.gau"}), 0, {}},
             {with(remove_of(install), {"{root}/v2/engine_start.gau"}), 0, {}},
             {install, 0, {}},
             {remove, 0, {"deleted"}}},
            {{"panel.cfg", plain},
             {panel_bak, plain},
             {"engine_start.gau.bak", fake_module(false, 1)},
             {"engine_start.gau.2.bak", fake_module(false, 2)}}}
            .with_files({{"root/v1/engine_start.gau", fake_module(false, 1)},
                         {"root/v2/engine_start.gau", fake_module(false, 2)}}),
        Row{"remove_after_one_update_over_the_users_module",
            plain,
            {{with(remove_of(install), {"{root}/v1/engine_start.gau"}), 0, {}},
             {install, 0, {}},
             {remove,
              0,
              {"put back the engine_start.gau that install replaced: ",
               "engine_start.gau.bak copied to"}},
             {remove, 0, {"is the one that was there before engine_setup: left as it is"}}},
            {{"panel.cfg", plain},
             {panel_bak, plain},
             {"engine_start.gau", other_module},
             {"engine_start.gau.bak", other_module},
             {"engine_start.gau.2.bak", fake_module(false, 1)}}}
            .with_files({{"panel/engine_start.gau", other_module},
                         {"root/v1/engine_start.gau", fake_module(false, 1)}}),
        Row{"remove_after_two_updates_over_the_users_module",
            plain,
            {{with(remove_of(install), {"{root}/v1/engine_start.gau"}), 0, {}},
             {with(remove_of(install), {"{root}/v2/engine_start.gau"}), 0, {}},
             {install, 0, {}},
             {remove, 0, {"put back"}},
             {remove, 0, {"left as it is"}}},
            {{"panel.cfg", plain},
             {panel_bak, plain},
             {"engine_start.gau", other_module},
             {"engine_start.gau.bak", other_module},
             {"engine_start.gau.2.bak", fake_module(false, 1)},
             {"engine_start.gau.3.bak", fake_module(false, 2)}}}
            .with_files({{"panel/engine_start.gau", other_module},
                         {"root/v1/engine_start.gau", fake_module(false, 1)},
                         {"root/v2/engine_start.gau", fake_module(false, 2)}}),
        // A backup holding the module engine_setup ships, put there by hand before engine_setup
        // ever ran: it is the user's, and remove puts it back.
        Row{"remove_puts_back_the_shipped_module_the_user_placed",
            installed,
            {{with(remove_of(install), {"{root}/v1/engine_start.gau"}), 0, {"kept the other"}},
             {remove, 0, {"put back the engine_start.gau that install replaced", "!still find"}},
             {remove, 0, {"no engine_start line", "left as it is"}}},
            {{"panel.cfg", titles + "[Window00]\r\ngauge00=a!b\r\n"},
             {panel_bak, installed},
             {"engine_start.gau", module},
             {"engine_start.gau.bak", module}}}
            .with_files({{"panel/engine_start.gau", module},
                         {"root/v1/engine_start.gau", fake_module(false, 1)}}),
        // The log lost, rewritten with other line endings or grown past its limit after an
        // update: remove cannot tell whose the module and its backup are, so it deletes neither
        // and puts back neither; a second remove does not call engine_setup's older module the
        // user's.
        Row{"remove_after_an_update_with_no_log",
            plain,
            {{with(remove_of(install), {"{root}/v1/engine_start.gau"}), 0, {}},
             {install, 0, {"kept the other"}},
             {{"=delete", "panel/engine_setup.log"}, 0, {}},
             {remove,
              0,
              {"removed line 7", "cannot tell whether it put it there", "is not there",
               "!put back the", "!deleted"}},
             {remove, 0, {"no engine_start line", "cannot tell", "!before engine_setup"}}},
            {{"panel.cfg", plain},
             {panel_bak, plain},
             {"engine_start.gau", module},
             {"engine_start.gau.bak", fake_module(false, 1)}}}
            .with_files({{"root/v1/engine_start.gau", fake_module(false, 1)}}),
        Row{"remove_with_the_log_saved_with_other_line_endings",
            installed,
            {{remove,
              0,
              {"removed line 6", "saved with other line endings than engine_setup writes",
               "!put back the", "!deleted"}}},
            {{"panel.cfg", titles + "[Window00]\r\ngauge00=a!b\r\n"},
             {panel_bak, installed},
             {"engine_start.gau", module},
             {"engine_start.gau.bak", fake_module(false, 1)}}}
            .with_files({{"panel/engine_start.gau", module},
                         {"panel/engine_start.gau.bak", fake_module(false, 1)},
                         {"panel/engine_setup.log",
                          replaced(log_of_copy(fake_module(false, 1)) + log_of_copy(module), "\r\n",
                                   "\n")}}),
        Row{"remove_with_an_oversized_log",
            installed,
            {{remove, 0, {"removed line 6", "is too large to read", "!put back the", "!deleted"}}},
            {{"panel.cfg", titles + "[Window00]\r\ngauge00=a!b\r\n"},
             {panel_bak, installed},
             {"engine_start.gau", module},
             {"engine_start.gau.bak", fake_module(false, 1)}}}
            .with_files(
                {{"panel/engine_start.gau", module},
                 {"panel/engine_start.gau.bak", fake_module(false, 1)},
                 {"panel/engine_setup.log", log_of_copy(fake_module(false, 1)) +
                                                log_of_copy(module) + std::string(9u << 20, ' ')}}),
        // panel.cfg put back from its backup by hand: remove still takes engine_setup's module
        // out and gives the user's back.
        Row{"remove_after_panel_cfg_put_back_by_hand",
            plain,
            {{install, 0, {"kept the other"}},
             {{"=edit", "panel/panel.cfg", plain}, 0, {}},
             {remove,
              0,
              {"no engine_start line", "put back the engine_start.gau that install replaced",
               "!did not put"}}},
            {{"panel.cfg", plain},
             {panel_bak, plain},
             {"engine_start.gau", other_module},
             {"engine_start.gau.bak", other_module}}}
            .with_files({{"panel/engine_start.gau", other_module}}),
        // The user's modules kept in turn: the one install replaced last (the highest number,
        // whatever order the folder lists them in) comes back.
        Row{"remove_puts_back_the_last_backup_of_the_users",
            installed,
            {{remove, 0, {"put back", "engine_start.gau.10.bak copied to"}}},
            {{"panel.cfg", titles + "[Window00]\r\ngauge00=a!b\r\n"},
             {panel_bak, installed},
             {"engine_start.gau", fake_module(false, 10)},
             {"engine_start.gau.bak", fake_module(false, 7)},
             {"engine_start.gau.2.bak", fake_module(false, 8)},
             {"engine_start.gau.10.bak", fake_module(false, 10)}}}
            .with_files({{"panel/engine_start.gau", module},
                         {"panel/engine_start.gau.bak", fake_module(false, 7)},
                         {"panel/engine_start.gau.2.bak", fake_module(false, 8)},
                         {"panel/engine_start.gau.10.bak", fake_module(false, 10)},
                         {"panel/engine_setup.log", log_of_copy(module)}}),
        // A backup of panel.cfg the user made before engine_setup is not one of its copies.
        Row{"the_users_own_backup_is_not_named_as_engine_setups",
            plain,
            {{install, 0, {"panel.cfg.engine_start.2.bak"}},
             {remove,
              0,
              {"left behind: ", "panel.cfg.engine_start.2.bak (the copies",
               "!panel.cfg.engine_start.bak (the", "!panel.cfg.engine_start.bak, "}}},
            {{"panel.cfg", plain}, {panel_bak, "mine"}, {"panel.cfg.engine_start.2.bak", plain}}}
            .with_files({{"panel/" + panel_bak, "mine"}}),
        // A module beside our line with no log to say whose it is: remove takes the line out and
        // leaves the module, which it cannot tell it put there.
        Row{"remove_leaves_a_module_it_did_not_put_there",
            installed,
            {{remove,
              0,
              {"removed line 6", "engine_setup cannot tell whether it put it there",
               "engine_setup.log, its record of the modules it copied, is not there",
               "left as it is"}}},
            {{"panel.cfg", titles + "[Window00]\r\ngauge00=a!b\r\n"},
             {panel_bak, installed},
             {"engine_start.gau", other_module}}}
            .with_files({{"panel/engine_start.gau", other_module}}),
        // A newer module the user put beside our line, over the one engine_setup copied: left.
        Row{"remove_leaves_a_newer_module_the_user_placed",
            installed,
            {{remove,
              0,
              {"removed line 6", "was not put there by engine_setup", "left as it is",
               "remove --remove-any-module takes it out too, keeping a copy of it first"}}},
            {{"panel.cfg", titles + "[Window00]\r\ngauge00=a!b\r\n"},
             {panel_bak, installed},
             {"engine_start.gau", module_of_version(2, 1, 0)}}}
            .with_files({{"panel/engine_start.gau", module_of_version(2, 1, 0)},
                         {"panel/engine_setup.log", log_of_copy(module)}}),
        // The log of an engine_setup released earlier, as it wrote it, the module's checksum
        // written out: a later engine_setup still knows that module as its own, and takes it out.
        Row{"remove_knows_the_module_an_earlier_release_logged",
            installed,
            {{remove, 0, {"removed line 6", "deleted", "!was not put there by engine_setup"}}},
            {{"panel.cfg", titles + "[Window00]\r\ngauge00=a!b\r\n"}, {panel_bak, installed}}}
            .with_files({{"panel/engine_start.gau", module_of_version(1, 9, 0)},
                         {"panel/engine_setup.log",
                          "2026-01-05 18:30:02 engine_setup install "
                          "\"C:\\FS\\SimObjects\\Airplanes\\Plane\"\r\n"
                          "  copied: C:\\FS\\SimObjects\\Airplanes\\Plane\\panel\\engine_start.gau "
                          "(engine_setup's module: 384 bytes, checksum ee47b57413f0a922)\r\n"
                          "  outcome: done\r\n\r\n"}}),
        // With no line of ours (panel.cfg put back by hand), the module engine_setup copied is
        // still taken out; a module of the user's beside no line is left.
        Row{"remove_takes_its_module_beside_no_line",
            plain,
            {{with(remove, {"--dry-run"}), 0, {"no engine_start line in", "would delete"}},
             {remove, 0, {"no engine_start line in", "deleted"}}},
            {{"panel.cfg", "="}}}
            .with_files({{"panel/engine_start.gau", module_of_version(1, 9, 0)},
                         {"panel/engine_setup.log", log_of_copy(module_of_version(1, 9, 0))}}),
        Row{"remove_leaves_the_users_module_beside_no_line",
            plain,
            {{remove,
              0,
              {"engine_start.gau left as it is: with no engine_start line in panel.cfg, remove "
               "takes out no module",
               "--remove-any-module", "!deleted"}}},
            {{"panel.cfg", "="}, {"engine_start.gau", "="}}}
            .with_files({{"panel/engine_start.gau", module_of_version(1, 9, 0)},
                         {"panel/engine_setup.log", log_of_copy(module)}}),
        Row{"remove_leaves_the_shipped_module_beside_no_line",
            plain,
            {{with(remove, {"--gau", "{gau}"}),
              0,
              {"engine_setup cannot tell whether it put it there", "!would still find",
               "!deleted"}}},
            as_before_gau}
            .with_files({{"panel/engine_start.gau", module}}),
        // --remove-any-module: the user's module taken out too, a copy of it kept first under a
        // name no file has.
        Row{"remove_any_module",
            installed,
            {{with(remove, {"--remove-any-module", "--dry-run"}),
              0,
              {"would keep the other", "engine_start.gau.2.bak", "would delete",
               "which engine_setup cannot tell it put there (its copy: ", "would leave behind: ",
               "!left behind"}},
             {with(remove, {"--remove-any-module"}),
              0,
              {"removed line 6", "kept the other", "engine_start.gau.2.bak",
               "which engine_setup cannot tell it put there (its copy: ", "left behind: ", "kept: ",
               "engine_start.gau.2.bak (the only copy of the module taken out",
               "!engine_start.gau.2.bak (the copies"}},
             {with(remove, {"--remove-any-module"}), 0, {"no engine_start line", "!deleted"}}},
            {{"panel.cfg", titles + "[Window00]\r\ngauge00=a!b\r\n"},
             {panel_bak, installed},
             {"engine_start.gau.bak", "a file of the user's"},
             {"engine_start.gau.2.bak", module_of_version(2, 1, 0)}}}
            .with_files({{"panel/engine_start.gau", module_of_version(2, 1, 0)},
                         {"panel/engine_start.gau.bak", "a file of the user's"}}),
        Row{"remove_any_module_beside_no_line",
            plain,
            {{with(remove, {"--remove-any-module"}),
              0,
              {"no engine_start line", "kept the other", "deleted"}}},
            {{"panel.cfg", "="}, {"engine_start.gau.bak", module_of_version(1, 9, 0)}}}
            .with_files({{"panel/engine_start.gau", module_of_version(1, 9, 0)}}),
        // The user's module that install kept and remove put back: its copy is there already.
        Row{"remove_any_module_kept_before_engine_setup",
            plain,
            {{install, 0, {"kept the other"}},
             {remove, 0, {"put back"}},
             {with(remove, {"--remove-any-module"}),
              0,
              {"which engine_setup did not put there (its copy: ", "engine_start.gau.bak)",
               "!kept the other"}}},
            {{"panel.cfg", plain}, {panel_bak, plain}, {"engine_start.gau.bak", other_module}}}
            .with_files({{"panel/engine_start.gau", other_module}}),
        // The log: a folder of its name, a log in use; nothing is changed without it.
        Row{"log_a_folder",
            plain,
            {{install, 1, {"engine_setup.log is a folder", "nothing changed"}}},
            as_before}
            .with_files({{"panel/engine_setup.log/notes.txt", "mine"}}),
        Row{"log_in_use",
            plain,
            {{install, 1, {"engine_setup.log: in use", "nothing changed"}}},
            as_before}
            .with_files({{"panel/engine_setup.log", "earlier\r\n"}})
            .with_setting(hold_log),
        Row{"no_log_for_a_refused_dry_run_or_no_change",
            installed,
            {{install, 0, {"is already the one to install"}},
             {with(remove, {"--dry-run", "--gau", "{root}/notes.txt"}), 0, {"would remove"}},
             {with(install, {"--dry-run", "--window", "Window07"}), 0, {"already installed"}},
             {with(remove_of(install), {"{root}/notes.txt", "--dry-run"}),
              1,
              {"is not engine_start.gau"}}},
            as_before_gau}
            .with_files({{"panel/engine_start.gau", module}, {"root/notes.txt", "not a module"}})
            .with_log({"-"}),
        {"no_panel",
         "",
         {{install, 1, {"no panel folder with a panel.cfg"}},
          {{"install", "{aircraft}/nothing"}, 1, {"no such file or folder"}}},
         {}},
    };
}

TEST(Setup, FixtureTable) {
    for (const Row& row : fixture_rows()) {
        run_row(row, run_setup, "setup_");
    }
}

// Through the program itself, the rows that show what the program adds to the commands it
// shares with this one: the command line handed to it (in the win32 build the wide one, turned
// into UTF-8; a folder not ASCII, named in another case than on the disk), what it prints and on
// which stream, its exit codes (0, 1 and 2), the module shipped beside it, and files held open
// by another program (only here is the holder another process). Every row runs in this program
// (FixtureTable); the rest add nothing of the program's, and each costs two emulated Windows
// processes per step under wine. ES_SETUP_PROGRAM runs every row through the engine_setup it
// names (an unzipped release's).
const char* const through_the_program[] = {"install_check_remove", "wrong_command_lines",
                                           "place_in_any_case",    "gau_in_use",
                                           "panel_in_use",         "read_only"};

TEST(Setup, FixtureTableThroughTheProgram) {
    const std::vector<Row> rows = fixture_rows();
    if (!other_program().empty()) {
        for (const Row& row : rows) {
            run_row(row, run_program, "program_");
        }
        return;
    }
    for (const char* name : through_the_program) {
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const Row& r) { return std::string(r.name) == name; });
        if (row == rows.end()) {
            ADD_FAILURE() << "no row " << name << " in the table";
            continue;
        }
        run_row(*row, run_program, "program_");
    }
}

// An engine_start.gau in the panel folder that cannot be read whole (here: larger than any
// module) is neither backed up nor replaced: install changes nothing. (Apart from the table: a
// 32-bit test program under wine holds few copies of 16 MiB.)
TEST(Setup, AnUnreadableModuleInThePanelFolderChangesNothing) {
    const fs::path root = fresh_folder("setup_unreadable_gau");
    const fs::path panel = root / "Sim" / "SimObjects" / "Plane" / "panel";
    const std::string plain = titles + "[Window00]\r\ngauge00=a!b\r\n";
    fs::create_directories(root / "Sim" / "Modules");
    write_all(root / "engine_start.gau", module);
    write_all(panel / "panel.cfg", plain);
    constexpr std::uintmax_t too_large = (16u << 20) + 1;
    write_all(panel / "engine_start.gau", std::string(too_large, 'x'));
    std::string out;
    EXPECT_EQ(run_setup({"install", shown(panel), "--gau", shown(root / "engine_start.gau")}, &out),
              1);
    EXPECT_NE(out.find("larger than 16 MiB"), std::string::npos) << out;
    EXPECT_NE(out.find("kept as it is; nothing changed"), std::string::npos) << out;
    EXPECT_EQ(read_all(panel / "panel.cfg"), plain);
    EXPECT_EQ(fs::file_size(panel / "engine_start.gau"), too_large);
    EXPECT_EQ(std::distance(fs::directory_iterator(panel), fs::directory_iterator()), 2);
}

// check judges the panel an alias names. Where that one borrows another in turn, or cannot be
// read, check says so and stops there: no gauge line, module or simulator of a panel not judged.
TEST(Setup, CheckStopsAtABorrowedPanelItCannotJudge) {
    const std::string verdict =
        "\nverdict: not ready: the borrowed panel cannot be read, or borrows another\n";
    const struct {
        const char* what;
        std::string other; // the borrowed panel.cfg
        std::string last;  // how the output ends, before the verdict
    } cases[] = {
        {"borrows another", "[fltsim]\r\nalias=Third\\panel\r\n",
         "judged here; install and remove go to that aircraft"},
        {"not text", std::string("[Window00]\r\n\0", 13), "not a text file (it holds NUL bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path airplanes = fresh_folder("setup_borrowed") / "Sim" / "SimObjects";
        fs::create_directories(airplanes.parent_path() / "Modules");
        write_all(airplanes / "Plane" / "aircraft.cfg", one_variation);
        write_all(airplanes / "Plane" / "panel" / "panel.cfg",
                  "[fltsim]\r\nalias=Other\\panel\r\n");
        write_all(airplanes / "Other" / "panel" / "panel.cfg", c.other);
        std::string out;
        EXPECT_EQ(run_setup({"check", shown(airplanes / "Plane" / "panel")}, &out), 1);
        const std::string end = c.last + verdict;
        EXPECT_TRUE(out.size() >= end.size() &&
                    out.compare(out.size() - end.size(), end.size(), end) == 0)
            << out;
    }
}

// The model judges a plan on the files as it would leave them: a panel.cfg and a module the plan
// writes (named in another case than on the disk), a module it deletes, an aircraft.cfg it would
// change; the disk is never touched.
TEST(Setup, APlanIsJudgedOnTheFilesItWouldLeave) {
    const fs::path root = fresh_folder("setup_planned");
    const fs::path aircraft = root / "Sim" / "SimObjects" / "Plane";
    const fs::path panel = aircraft / "panel";
    const std::string plain = titles + "[Window00]\r\ngauge00=a!b\r\n";
    const std::string installed = plain + "gauge01=" + ours + "\r\n";
    fs::create_directories(root / "Sim" / "Modules");
    write_all(root / "Sim" / "Modules" / "FSUIPC4.dll", "MZ");
    write_all(root / "engine_start.gau", module);
    write_all(aircraft / "aircraft.cfg", one_variation);
    write_all(panel / "panel.cfg", plain);
    const Files before = files_in(panel);

    SetupOptions options;
    options.gau = shown(root / "engine_start.gau");
    const PanelChoice choice = choose_panels(aircraft, "", false);
    ASSERT_EQ(choice.targets.size(), 1u);
    const PanelTarget& target = choice.targets[0];
    const PlannedFile with_line = {panel / "PANEL.CFG", true, installed};
    const PlannedFile with_module = {panel / "Engine_Start.gau", true, module};
    const struct {
        const char* what;
        PlannedFiles planned;
        bool loads;
        bool nothing_ours;
    } cases[] = {
        {"as on the disk", {}, false, true},
        {"the line and the module", {with_line, with_module}, true, false},
        {"the line alone", {with_line}, false, false},
        {"the line, and a module that is not one",
         {with_line, {panel / "engine_start.gau", true, "MZ"}},
         false,
         false},
        {"the module written, then deleted",
         {with_line, with_module, {panel / "engine_start.gau", false, ""}},
         false,
         false},
        {"a jet",
         {with_line,
          with_module,
          {aircraft / "Aircraft.cfg", true,
           one_variation + "[GeneralEngineData]\r\nengine_type=1\r\nEngine.0=0\r\n"}},
         false,
         false},
        {"the line out, the user's own module back",
         {{panel / "panel.cfg", true, plain},
          {panel / "engine_start.gau", true, fake_module(false, 7)}},
         false,
         true},
        {"the line out, our module left",
         {{panel / "panel.cfg", true, plain},
          with_module,
          {panel / "engine_setup.log", true, log_of_copy(module)}},
         false,
         false},
        {"the line out, a module no record shows to be ours left",
         {{panel / "panel.cfg", true, plain}, with_module},
         false,
         true},
        {"another panel folder in use",
         {with_line, with_module, {aircraft / "aircraft.cfg", true, "[fltsim.0]\r\npanel=2d\r\n"}},
         false,
         false},
    };
    for (const auto& c : cases) {
        const CheckFacts facts = gather_check(options, choice, target, c.planned);
        EXPECT_EQ(gauge_will_load(facts), c.loads) << c.what << ": " << load_problem(facts);
        EXPECT_EQ(nothing_of_ours(facts), c.nothing_ours) << c.what;
    }
    EXPECT_EQ(files_differ(files_in(panel), before), "");
}

// ---- engine_setup.log ---------------------------------------------------------------------------
// Which runs write the panel folder's log, and what a block holds (after its time): the command,
// each file written, copied, deleted or backed up, and the outcome with the full text.

std::vector<Row> log_rows() {
    const std::string plain = titles + "[Window00]\r\nfile=main.bmp\r\ngauge00=a!b, 1,2\r\n";
    const std::string plain_installed = plain + "gauge01=" + ours + "\r\n";
    const std::vector<std::string> install = {"install", "{aircraft}", "--gau", "{gau}"};
    const std::vector<std::string> check = {"check", "{aircraft}", "--gau", "{gau}"};
    const std::vector<std::string> remove = {"remove", "{aircraft}"};
    const Files installed = {
        {"panel.cfg", plain_installed}, {"engine_start.gau", module}, {panel_bak, plain}};
    const std::vector<std::string> install_block = {
        " engine_setup install \"{aircraft}\" --gau {gau}\r\n"
        "  backed up: {panel}/panel.cfg.engine_start.bak\r\n"
        "  copied: {panel}/engine_start.gau (engine_setup's module: " +
            std::to_string(module.size()) + " bytes, checksum ",
        ")\r\n  written: {panel}/panel.cfg\r\n"
        "  outcome: done\r\n"
        "    kept the original panel.cfg as {panel}/panel.cfg.engine_start.bak\r\n"
        "    copied {gau} to {panel}/engine_start.gau\r\n"
        "    added line 7 to [Window00] of {panel}/panel.cfg: gauge01=" +
            ours + "\r\n\r\n"};
    auto then = [&](std::vector<std::string> more) {
        more.insert(more.begin(), install_block.begin(), install_block.end());
        return more;
    };
    return {
        Row{"log_install", plain, {{install, 0, {}}}, installed}.with_log(install_block),
        Row{"log_not_by_check_dry_run_or_refusal",
            plain,
            {{check, 1, {}},
             {{"install", "{aircraft}", "--gau", "{gau}", "--dry-run"}, 0, {}},
             {{"install", "{aircraft}", "--gau", "{gau}", "--window", "Window07"}, 1, {}}},
            {{"panel.cfg", "="}}}
            .with_log({"-"}),
        Row{"log_refusal_added_to_a_log_there",
            plain,
            {{install, 0, {}},
             {{"install", "{aircraft}", "--gau", "{aircraft}/aircraft.cfg"}, 1, {}}},
            installed}
            .with_log(
                then({" engine_setup install \"{aircraft}\" --gau \"{aircraft}/aircraft.cfg\"\r\n"
                      "  no file changed\r\n  outcome: refused; nothing changed\r\n",
                      "is not engine_start.gau"})),
        Row{"log_install_then_remove",
            plain,
            {{install, 0, {}},
             {check, 0, {}},
             {{"remove", "{aircraft}", "--dry-run"}, 0, {}},
             {remove, 0, {}}},
            {{"panel.cfg", "="}, {panel_bak, plain}}}
            .with_log(
                then({" engine_setup remove \"{aircraft}\"\r\n  written: {panel}/panel.cfg\r\n"
                      "  deleted: {panel}/engine_start.gau\r\n  outcome: done\r\n",
                      "    removed line 7 from [Window00] of {panel}/panel.cfg",
                      "    left behind: {panel}/panel.cfg.engine_start.bak"})),
    };
}

TEST(Setup, LogTable) {
    for (const Row& row : log_rows()) {
        run_row(row, run_setup, "setup_");
        run_row(row, run_program, "program_");
    }
}

// A simulator in `root` with one aircraft whose panel.cfg has a [Window00], and the module to
// install beside it: the aircraft's panel folder.
fs::path small_plane(const fs::path& root) {
    const fs::path panel = root / "Sim" / "SimObjects" / "Plane" / "panel";
    fs::create_directories(root / "Sim" / "Modules");
    write_all(root / "engine_start.gau", module);
    write_all(panel.parent_path() / "aircraft.cfg", one_variation);
    write_all(panel / "panel.cfg", titles + "[Window00]\r\ngauge00=a!b\r\n");
    return panel;
}

// A log too large to read whole is started again: the change goes on, its block is the log's
// first, and it still tells engine_setup's module from the user's. (Apart from the table: 8 MiB.)
TEST(Setup, AnOversizedLogIsStartedAgain) {
    const fs::path root = fresh_folder("setup_oversized_log");
    const fs::path panel = small_plane(root);
    write_all(panel / "engine_setup.log", std::string((8u << 20) + 1, 'x'));
    std::string out;
    EXPECT_EQ(run_setup({"install", shown(panel), "--gau", shown(root / "engine_start.gau")}, &out),
              0)
        << out;
    const std::string log = read_all(panel / "engine_setup.log");
    EXPECT_LT(log.size(), 4096u);
    EXPECT_NE(log.find("engine_setup install"), std::string::npos) << log;
    EXPECT_EQ(log.find("xxxx"), std::string::npos);
    out.clear();
    EXPECT_EQ(run_setup({"remove", shown(panel)}, &out), 0) << out;
    EXPECT_NE(out.find("deleted"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(panel / "engine_start.gau"));
}

// A change that fails is put back and adds a block that says so to the log there; each block
// starts with the local time.
TEST(Setup, LogOfAFailure) {
    const fs::path root = fresh_folder("setup_log_failure");
    const fs::path panel = small_plane(root);
    std::string out;
    ASSERT_EQ(run_setup({"install", shown(panel), "--gau", shown(root / "engine_start.gau")}, &out),
              0)
        << out;
    file_faults = {1, 0};
    EXPECT_EQ(run_setup({"remove", shown(panel)}, &out), 1) << out;
    file_faults = {0, 0};
    const std::string log = read_all(panel / "engine_setup.log");
    const std::regex block("(^|\n)\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d engine_setup ");
    EXPECT_EQ(
        std::distance(std::sregex_iterator(log.begin(), log.end(), block), std::sregex_iterator()),
        2)
        << log;
    EXPECT_NE(log.find("engine_setup remove \"" + shown(panel) +
                       "\"\r\n  no file changed\r\n  outcome: failed; the files changed were "
                       "put back\r\n    cannot write"),
              std::string::npos)
        << log;
}

// An older module never goes over a newer one in the panel folder unless the user says so: the
// module shipped beside engine_setup (the program copied into a folder of its own, beside a
// module of the version wanted) over one of a newer version (compared number by number) is
// refused, naming both; --replace-newer replaces it, keeping it as a backup; a module named with
// --gau is meant.
TEST(Setup, AnOlderModuleGoesOverANewerOneOnlyWhenAsked) {
    const fs::path root = fresh_folder("setup_newer_module");
    const fs::path panel = small_plane(root);
    const fs::path release = root / "release";
    fs::create_directories(release);
    const fs::path program = release / the_program().filename();
    fs::copy_file(the_program(), program);
    write_all(release / "engine_start.gau", module_of_version(2, 9, 0));
    const std::string newer = module_of_version(2, 10, 0);
    write_all(panel / "engine_start.gau", newer);
    const Files before = files_in(panel);
    std::string out;
    EXPECT_EQ(run_program_at(program, {"install", shown(panel)}, &out), 1) << out;
    EXPECT_NE(out.find(shown(panel / "engine_start.gau") + " is version 2.10.0, newer than " +
                       shown(release / "engine_start.gau") +
                       " (version 2.9.0), the one to install; to put the older one in its place, "
                       "run again with --replace-newer (the newer one is kept as a backup first); "
                       "nothing changed"),
              std::string::npos)
        << out;
    EXPECT_EQ(files_differ(files_in(panel), before), "");

    out.clear();
    EXPECT_EQ(run_program_at(program, {"install", shown(panel), "--replace-newer"}, &out), 0)
        << out;
    EXPECT_NE(out.find("kept the other"), std::string::npos) << out;
    Files after = files_in(panel);
    after.erase("engine_setup.log");
    EXPECT_EQ(files_differ(after, {{"panel.cfg", titles + "[Window00]\r\ngauge00=a!b\r\ngauge01=" +
                                                     ours + "\r\n"},
                                   {panel_bak, titles + "[Window00]\r\ngauge00=a!b\r\n"},
                                   {"engine_start.gau", module_of_version(2, 9, 0)},
                                   {"engine_start.gau.bak", newer}}),
              "");

    // An older one named on purpose; a newer one shipped is an update.
    write_all(root / "old" / "engine_start.gau", module_of_version(1, 0, 0));
    out.clear();
    EXPECT_EQ(
        run_program_at(program,
                       {"install", shown(panel), "--gau", shown(root / "old" / "engine_start.gau")},
                       &out),
        0)
        << out;
    EXPECT_EQ(read_all(panel / "engine_start.gau"), module_of_version(1, 0, 0));
    out.clear();
    EXPECT_EQ(run_program_at(program, {"install", shown(panel)}, &out), 0) << out;
    EXPECT_EQ(read_all(panel / "engine_start.gau"), module_of_version(2, 9, 0));
}

// Which is newer, with the module beside the program (no --gau to turn the rule off): versions
// compare as four numbers, the same version with other bytes is not newer, a file that is not
// the module has no version to compare (it is kept and replaced), and a newer one in the
// simulator's Gauges folder is not put behind an older one in the panel folder.
TEST(Setup, WhichIsNewer) {
    const std::string shipped = module_of_version(2, 0, 0);
    std::string same_version = shipped;
    same_version[0x170] = 'x';
    const std::string foreign =
        replaced(module_of_version(3, 0, 0), wide("engine_start.gau"), wide("other_gaug.gau"));
    const struct {
        const char* name;
        const char* where; // panel/ or sim/Gauges/
        std::string there;
        int exit;
        std::vector<std::string> says;
    } cases[] = {
        {"a fourth number",
         "panel",
         module_of_version(2, 0, 0, 7),
         1,
         {"is version 2.0.0.7, newer than", "--replace-newer", "nothing changed"}},
        {"the same version, other bytes", "panel", same_version, 0, {"kept the other", "copied"}},
        {"not the module, a higher version", "panel", foreign, 0, {"kept the other", "copied"}},
        {"newer in Gauges",
         "Gauges",
         module_of_version(2, 1, 0),
         1,
         {"in the simulator's Gauges folder is version 2.1.0, newer than",
          "would load the one in the panel folder in its place", "--replace-newer",
          "nothing changed"}},
        {"older in Gauges", "Gauges", module_of_version(1, 9, 0), 0, {"copied"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path root = fresh_folder("setup_which_is_newer");
        const fs::path panel = small_plane(root);
        const fs::path release = root / "release";
        fs::create_directories(release);
        const fs::path program = release / the_program().filename();
        fs::copy_file(the_program(), program);
        write_all(release / "engine_start.gau", shipped);
        const fs::path there = std::string(c.where) == "panel"
                                   ? panel / "engine_start.gau"
                                   : root / "Sim" / "Gauges" / "engine_start.gau";
        write_all(there, c.there);
        const Files before = files_in(panel);
        std::string out;
        EXPECT_EQ(run_program_at(program, {"install", shown(panel)}, &out), c.exit) << out;
        for (const std::string& line : c.says) {
            EXPECT_NE(out.find(line), std::string::npos) << "no \"" << line << "\" in " << out;
        }
        // Replaced in the panel folder: kept as a backup first; anywhere else left as it was.
        const bool replaced_here = c.exit == 0 && there.parent_path() == panel;
        EXPECT_EQ(read_all(replaced_here ? panel / "engine_start.gau.bak" : there), c.there);
        if (c.exit != 0) {
            EXPECT_EQ(files_differ(files_in(panel), before), "");
        }
    }
}

// The outcome carries both versions for a face to show: the module there and the one to install.
TEST(Setup, AnUpdateCarriesBothVersions) {
    const fs::path root = fresh_folder("setup_versions");
    const fs::path panel = small_plane(root);
    write_all(panel / "engine_start.gau", module_of_version(1, 0, 0));
    SetupOptions options;
    options.command = SetupCommand::install;
    options.place = shown(panel);
    options.gau = shown(root / "engine_start.gau");
    options.dry_run = true;
    const CommandOutcome outcome = run_command(options);
    ASSERT_EQ(outcome.panels.size(), 1u);
    EXPECT_EQ(outcome.panels[0].versions.there, "1.0.0");
    EXPECT_EQ(outcome.panels[0].versions.to_install, "2.0.0");
}

// "Written down in the log" only for a log the run wrote: a change applied, or a refusal added to
// a log there; never a dry run's, a refusal with no log to add to, nor a block that could not be
// added (the log held by another program).
TEST(Setup, ALogIsSaidWrittenOnlyWhenItWas) {
    const fs::path root = fresh_folder("setup_log_written");
    const fs::path panel = small_plane(root);
    SetupOptions options;
    options.command = SetupCommand::install;
    options.place = shown(panel);
    options.gau = shown(root / "engine_start.gau");
    SetupOptions refused = options;
    refused.gau = shown(root / "notes.txt");
    write_all(root / "notes.txt", "not a module");
    SetupOptions dry = options;
    dry.dry_run = true;
    auto logged = [](const SetupOptions& o) {
        const CommandOutcome outcome = run_command(o);
        return outcome.panels.size() == 1 && log_written(outcome.panels[0]);
    };
    EXPECT_FALSE(logged(refused)) << "no log there";
    EXPECT_FALSE(logged(dry));
    EXPECT_TRUE(logged(options));
    EXPECT_TRUE(logged(refused)) << "added to the log there";
    {
        const HeldFile held(panel / "engine_setup.log");
        EXPECT_FALSE(logged(refused)) << "the log held";
    }
    EXPECT_FALSE(logged(options)) << "already installed: nothing changed";
}

// A small plane in a fresh folder named `name`, with another engine_start.gau in its panel
// folder (`panel`), and install's options for it.
SetupOptions install_over_another(const char* name, fs::path* panel) {
    const fs::path root = fresh_folder(name);
    *panel = small_plane(root);
    write_all(*panel / "engine_start.gau", fake_module(false, 7));
    SetupOptions options;
    options.command = SetupCommand::install;
    options.place = shown(*panel);
    options.gau = shown(root / "engine_start.gau");
    return options;
}

// A refused or failed write says its true cause: a file in use and a read-only file as such
// (foreseen in a dry run and in the real run alike), and only a folder Windows protects (here a
// step refused as access denied, as Windows refuses one) asks for an administrator.
TEST(Setup, OnlyAProtectedFolderAsksForAnAdministrator) {
    const struct {
        const char* what;
        const char* holds; // the file held or made read-only
        bool read_only;
        bool protected_; // the panel folder refuses every change, as one Windows protects
        const char* says;
    } cases[] = {
        {"in use", "engine_start.gau", false, false, ": in use: close the simulator"},
        {"read-only", "panel.cfg", true, false, ": the file is read-only"},
        {"protected", "", false, true, "access denied: Windows protects this folder"},
    };
    for (const auto& c : cases) {
        for (const bool dry_run : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (dry_run ? ", dry run" : ""));
            fs::path panel;
            SetupOptions options = install_over_another("setup_admin", &panel);
            const Files before = files_in(panel);
            options.dry_run = dry_run;
            if (c.read_only) {
                fs::permissions(panel / c.holds,
                                fs::perms::owner_write | fs::perms::group_write |
                                    fs::perms::others_write,
                                fs::perm_options::remove);
            }
            std::unique_ptr<HeldFile> held;
            if (*c.holds != '\0' && !c.read_only) {
                held = std::make_unique<HeldFile>(panel / c.holds);
            }
            file_faults = {0, 0, false, c.protected_ ? panel : FilePath()};
            const CommandOutcome outcome = run_command(options);
            file_faults = {0, 0};
            held.reset();
            const std::string out = console_words(outcome);
            EXPECT_EQ(outcome.code, 1) << out;
            EXPECT_NE(out.find(c.says), std::string::npos) << out;
            EXPECT_EQ(out.find("administrator") != std::string::npos, c.protected_) << out;
            ASSERT_EQ(outcome.panels.size(), 1u);
            EXPECT_EQ(outcome.panels[0].run.needs_admin, c.protected_);
            if (c.read_only) {
                fs::permissions(panel / c.holds, fs::perms::owner_write, fs::perm_options::add);
            }
            EXPECT_EQ(files_differ(files_in(panel), before), "") << out;
        }
    }
}

// Access denied at any one step of an install, in a folder that takes new files (a file held by a
// program that allows every sharing, as an editor may, or a file locked): never "protected", never
// the administrator; on a file there, said as in use.
TEST(Setup, AWriteRefusedWhereTheFolderTakesNewFilesIsNotAProtectedFolder) {
    bool in_use = false;
    for (int step = 1; step < 40; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        fs::path panel;
        const SetupOptions options = install_over_another("setup_refused_step", &panel);
        const Files before = files_in(panel);
        file_faults = {step, 0, true};
        const CommandOutcome outcome = run_command(options);
        file_faults = {0, 0};
        if (outcome.code == 0) {
            break; // past the last step
        }
        const std::string out = console_words(outcome);
        EXPECT_EQ(out.find("administrator"), std::string::npos) << out;
        EXPECT_EQ(out.find("protects"), std::string::npos) << out;
        ASSERT_EQ(outcome.panels.size(), 1u);
        EXPECT_FALSE(outcome.panels[0].run.needs_admin);
        in_use = in_use || out.find(": in use") != std::string::npos;
        EXPECT_EQ(files_differ(files_in(panel), before), "") << out;
    }
    EXPECT_TRUE(in_use);
}

// A dry run writes no log, refused or not: the double click's dry runs would otherwise write
// the log just by opening an aircraft.
TEST(Setup, ADryRunLeavesTheLogAsItWas) {
    const fs::path root = fresh_folder("setup_dry_run_log");
    const fs::path panel = small_plane(root);
    const std::string log = "2026-12-15 06:09:16 engine_setup install \"Plane\"\r\n";
    write_all(panel / "engine_setup.log", log);
    const std::vector<std::vector<std::string>> runs = {
        {"install", shown(panel), "--dry-run", "--window", "Window07"},
        {"install", shown(panel), "--dry-run", "--gau", shown(root / "nothing.gau")},
        {"remove", shown(panel), "--dry-run"},
        {"install", shown(panel), "--dry-run", "--gau", shown(root / "engine_start.gau")},
    };
    for (const auto& args : runs) {
        std::string out;
        run_setup(args, &out);
        EXPECT_EQ(read_all(panel / "engine_setup.log"), log) << out;
    }
}

// The record holds kinds and facts; each face words them. Hand-made records, each worded by the
// console, the dialogs and the log (the log words notes as the console does): what each must say,
// and what none may ("!...").
TEST(Setup, HandMadeRecordsWordedByEachFace) {
    const FilePath aircraft = path_from_utf8("/sim/Plane");
    const PanelTarget target = {aircraft / "panel", aircraft / "panel" / "panel.cfg"};
    const FilePath gau = target.folder / "engine_start.gau";
    const FilePath log = target.folder / "engine_setup.log";
    const FilePath copy = target.folder / "engine_start.gau.2.bak";
    const DialogPlace place = {aircraft, path_from_utf8("/release/engine_start.gau")};
    auto unknown = [&](RecordState state) {
        return Note{NoteKind::module_unknown, {gau, log}, "", state};
    };
    const struct {
        const char* what;
        std::vector<Note> notes;       // said before the steps
        std::vector<Note> notes_after; // said after them
        Refusal refusal;
        std::vector<std::string> console, dialog;
    } cases[] = {
        {"no log",
         {unknown(RecordState::missing)},
         {},
         {},
         {"cannot tell whether it put it there",
          "engine_setup.log, its record of the modules it "
          "copied, is not there",
          "--remove-any-module"},
         {"cannot tell whether it put it there", "is not there", "!did not put it there"}},
        {"other line endings",
         {unknown(RecordState::line_endings)},
         {},
         {},
         {"saved with other line endings"},
         {"saved with other line endings"}},
        {"too large",
         {unknown(RecordState::too_large)},
         {},
         {},
         {"too large to read"},
         {"too large to read"}},
        {"begun after",
         {unknown(RecordState::began_after)},
         {},
         {},
         {"began after it was there"},
         {"began after it was there"}},
        {"beside no line",
         {{NoteKind::module_no_line, {gau}, ""}},
         {},
         {},
         {"with no engine_start line in panel.cfg"},
         {"nothing loads it", "!did not put it there"}},
        {"the user's only copy",
         {},
         {{NoteKind::users_copy, {copy}, ""}},
         {},
         {"kept: ", "the only copy of the module taken out", "!the copies engine_setup kept"},
         {"the only copy of the module taken out", "!the copies engine_setup kept"}},
        {"engines",
         {},
         {},
         {RefusalKind::engines,
          Words() << "the simulator would load engine_start, but no",
          {},
          {},
          FileTrouble::none},
         {"the simulator would load engine_start, but no; nothing changed",
          "!nothing changed; nothing changed"},
         {"the simulator would load engine_start, but no", "!nothing changed"}},
        {"panel.cfg unreadable",
         {},
         {},
         {RefusalKind::panel_unreadable,
          Words() << target.cfg << " is not a text file",
          {},
          {},
          FileTrouble::none},
         {"panel.cfg is not a text file; nothing changed", "!nothing changed; nothing changed"},
         {"panel.cfg is not a text file", "!nothing changed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CommandOutcome outcome;
        outcome.options.command = SetupCommand::remove;
        outcome.choice.aircraft = aircraft;
        outcome.choice.targets = {target};
        PanelOutcome panel;
        panel.target = target;
        panel.notes = c.notes;
        panel.plan.notes_after = c.notes_after;
        panel.plan.refusal = c.refusal;
        panel.run.verdict =
            c.refusal.kind == RefusalKind::none ? PlanVerdict::done : PlanVerdict::refused;
        panel.code = c.refusal.kind == RefusalKind::none ? setup_done : setup_not_done;
        outcome.panels = {panel};
        std::string log_words;
        for (const Note& note : c.notes) {
            log_words += worded(note_words(note)) + "\n";
        }
        const std::string console = console_words(outcome);
        const std::string dialog = why_not(outcome, place) +
                                   modules_left(outcome, Tense::done, place) +
                                   notes_of(outcome, Tense::done, place);
        auto expect = [](const std::string& text, const std::string& line) {
            if (line[0] == '!') {
                EXPECT_EQ(text.find(line.substr(1)), std::string::npos) << line << " in\n" << text;
            } else {
                EXPECT_NE(text.find(line), std::string::npos) << "no " << line << " in\n" << text;
            }
        };
        for (const std::string& line : c.console) {
            expect(console, line);
            if (!c.notes.empty()) {
                expect(log_words, line); // the log words notes as the console does
            }
        }
        for (const std::string& line : c.dialog) {
            expect(dialog, line);
        }
    }
}

// A failure at any file step of a change (for each file: creating the temporary file, writing,
// flushing, putting it in place; a deletion) leaves every file of the panel folder as it was:
// the steps before it are undone. The steps are counted from a clean run of the same command.
TEST(Setup, AFailureAtAnyStepLeavesTheFolderAsItWas) {
    const std::string plain = titles + "[Window00]\r\ngauge00=a!b\r\n";
    const std::string installed =
        titles + "[Window00]\r\ngauge00=a!b\r\ngauge01=" + ours + "\r\ngauge02=c!d\r\n";
    struct Case {
        const char* what;
        const char* command;
        std::vector<std::pair<std::string, std::string>> files; // in the panel folder
        int steps_at_least; // a floor, so that a clean run that did less is seen
    };
    const Case cases[] = {
        {"install over another module: two backups, the module, panel.cfg",
         "install",
         {{"panel.cfg", plain}, {"engine_start.gau", fake_module(false, 7)}},
         16},
        {"remove: a backup, panel.cfg, the module put back",
         "remove",
         {{"panel.cfg", installed},
          {"engine_start.gau", module},
          {"engine_setup.log", log_of_copy(module)},
          {"engine_start.gau.bak", fake_module(false, 7)}},
         12},
        {"remove: a backup, panel.cfg, the module deleted",
         "remove",
         {{"panel.cfg", installed},
          {"engine_start.gau", module},
          {"engine_setup.log", log_of_copy(module)}},
         9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Files before;
        auto run_once = [&](int fail_at, std::string* out) {
            const fs::path root = fresh_folder("setup_faults");
            const fs::path panel = root / "Sim" / "SimObjects" / "Plane" / "panel";
            fs::create_directories(root / "Sim" / "Modules");
            write_all(root / "engine_start.gau", module);
            write_all(panel.parent_path() / "aircraft.cfg", one_variation);
            for (const auto& [name, bytes] : c.files) {
                write_all(panel / name, bytes);
            }
            before = files_in(panel);
            file_faults = {fail_at, 0};
            const int code = run_setup(
                {c.command, shown(panel), "--gau", shown(root / "engine_start.gau")}, out);
            const int steps = file_faults.steps;
            file_faults = {0, 0};
            // A log there takes the failure's block after its own bytes.
            Files after = files_in(panel);
            if (before.count("engine_setup.log")) {
                EXPECT_EQ(after["engine_setup.log"].rfind(before["engine_setup.log"], 0), 0u);
                after.erase("engine_setup.log");
            }
            Files was = before;
            was.erase("engine_setup.log");
            return std::tuple{code, steps, files_differ(after, was)};
        };
        std::string out;
        const auto [clean_code, steps, changed] = run_once(0, &out);
        ASSERT_EQ(clean_code, 0) << out;
        ASSERT_GE(steps, c.steps_at_least) << out;
        for (int step = 1; step <= steps; ++step) {
            SCOPED_TRACE("failing step " + std::to_string(step) + " of " + std::to_string(steps));
            out.clear();
            const auto [code, taken, differences] = run_once(step, &out);
            EXPECT_EQ(code, 1) << out;
            EXPECT_NE(out.find("nothing changed: the panel folder is as it was"), std::string::npos)
                << out;
            EXPECT_EQ(differences, "") << out;
        }
    }
}

} // namespace

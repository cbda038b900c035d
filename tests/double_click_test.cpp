// engine_setup's double click, headless: every dialog scripted through the dialogs' seam, on
// small fixture trees (a simulator folder with Modules, an aircraft with panel folders), in both
// builds. Each row is a script of the dialogs the user should see, in order, with the words each
// must hold and the answer the user gives, then the panel folders' files afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "setup/faces/double_click.h"
#include "setup/reading/file_words.h"
#include "setup/faces/last_folder.h"
#include "tests/setup_files.h"

namespace {

namespace fs = std::filesystem;
using namespace setup_files;

const std::string ours = "engine_start!engine_start, 0,0,10,10";
const std::string gau_bytes = fake_module();
const std::string titles = "[Window Titles]\r\nWindow00=Main\r\n\r\n";
const std::string plain = titles + "[Window00]\r\nfile=main.bmp\r\ngauge00=a!b, 1,2\r\n";
const std::string with_ours = plain + "gauge01=" + ours + "\r\n";
const std::string one_variation = "[fltsim.0]\r\ntitle=Plane\r\npanel=\r\n";
const std::string two_variations = "[fltsim.0]\r\npanel=\r\n[fltsim.1]\r\npanel=2d\r\n";

// The user's settings folder for this program's runs.
void set_settings_folder(const fs::path& folder) {
#ifdef _WIN32
    _wputenv((L"APPDATA=" + folder.wstring()).c_str());
#else
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
#endif
}

// The folders a script's folder dialog answers with.
enum Folder { aircraft_folder, sim_folder, panel_2d_folder, cancel = -1 };
enum Kind { folder_dialog, pick_dialog, offer_dialog, outcome_dialog };

struct Dialog {
    Kind kind;
    // Each in the dialog's text; "=..." is the whole list of its items (pick, offer: "a|b") or
    // the folder the folder dialog starts at ({airplanes}: the aircraft's parent).
    std::vector<std::string> says;
    int answer; // folder: a Folder; pick, offer: an index, -1 to cancel; outcome: 1 another
    DialogIcon icon = DialogIcon::information; // outcome
    int fail_write = 0;  // a write step to fail from this answer on (file_faults)
    bool denied = false; // that step refused as a folder Windows protects refuses it
};

struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files; // under the aircraft folder
    std::vector<Dialog> script;
    int exit;
    // Afterwards, under the aircraft folder: the bytes; "-": not there; "=": as before.
    std::vector<std::pair<std::string, std::string>> after;
    bool shipped = true; // an engine_start.gau to install
};

void run_case(const Case& c) {
    SCOPED_TRACE(c.name);
    const fs::path root = fresh_folder(std::string("double_click_") + c.name);
    const fs::path sim = root / "Sim";
    const fs::path airplanes = sim / "SimObjects" / "Airplanes";
    const fs::path aircraft = airplanes / fs::u8path("Plan\xC3\xA9 \xCE\xB1");
    write_all(sim / "Modules" / "FSUIPC4.dll", "MZ");
    fs::create_directories(sim / "Gauges");
    if (c.shipped) {
        write_all(root / "engine_start.gau", gau_bytes);
    }
    for (const auto& [path, bytes] : c.files) {
        write_all(aircraft / fs::u8path(path), bytes);
    }
    std::vector<std::pair<fs::path, std::string>> before;
    for (const auto& [path, bytes] : c.after) {
        before.emplace_back(aircraft / fs::u8path(path), read_all(aircraft / fs::u8path(path)));
    }
    fs::create_directories(root / "settings"); // as %APPDATA% is
    set_settings_folder(root / "settings");
    const fs::path folders[] = {aircraft, sim, aircraft / "panel.2d"};

    const std::string separator(1, static_cast<char>(fs::path::preferred_separator));
    std::size_t next = 0;
    auto expect = [&](Kind kind, const std::string& text, const std::string& items) {
        if (next >= c.script.size()) {
            ADD_FAILURE() << "a dialog more than the script: " << text << items;
            return static_cast<const Dialog*>(nullptr);
        }
        const Dialog& d = c.script[next++];
        SCOPED_TRACE("dialog " + std::to_string(next) + ": " + text + "\n[" + items + "]");
        EXPECT_EQ(d.kind, kind);
        for (const std::string& say : d.says) {
            const std::string meant =
                replaced(replaced(replaced(say, "/", separator), "{airplanes}", shown(airplanes)),
                         "{sim}", shown(sim));
            if (say[0] == '=') {
                EXPECT_EQ(items, meant.substr(1));
            } else {
                EXPECT_NE(text.find(meant), std::string::npos) << "no \"" << meant << "\"";
            }
        }
        // Paths in a dialog are kept short: never the aircraft's whole path.
        EXPECT_EQ(text.find(shown(aircraft)), std::string::npos);
        file_faults = {d.fail_write, 0, d.denied};
        return &d;
    };
    auto joined = [](const std::vector<std::string>& items) {
        std::string text;
        for (const std::string& item : items) {
            text += (text.empty() ? "" : "|") + item;
        }
        return text;
    };
    SetupDialogs dialogs;
    dialogs.choose_folder = [&](const std::string& start, std::string* folder) {
        const Dialog* d = expect(folder_dialog, "", start);
        if (d == nullptr || d->answer == cancel) {
            return false;
        }
        *folder = shown(folders[d->answer]);
        return true;
    };
    dialogs.pick = [&](const std::string& text, const std::vector<std::string>& items) {
        const Dialog* d = expect(pick_dialog, text, joined(items));
        return d != nullptr ? d->answer : -1;
    };
    dialogs.offer = [&](const std::string& text, const std::vector<std::string>& actions,
                        int default_action) {
        const Dialog* d = expect(offer_dialog, text, joined(actions));
        // Enter never deletes.
        EXPECT_TRUE(default_action < 0 || actions[default_action] != "Remove") << text;
        return d != nullptr ? d->answer : -1;
    };
    dialogs.outcome = [&](DialogIcon icon, const std::string& text) {
        const Dialog* d = expect(outcome_dialog, text, "");
        EXPECT_TRUE(d == nullptr || d->icon == icon) << text;
        return d != nullptr && d->answer == 1;
    };
    // Started again as administrator: nothing more of this run.
    dialogs.run_as_administrator = [] { return true; };
    const int code = run_double_click(dialogs, shown(root / "engine_start.gau"));
    file_faults = {0, 0};
    EXPECT_EQ(code, c.exit);
    EXPECT_EQ(next, c.script.size()) << "dialogs of the script not shown";
    for (std::size_t i = 0; i < c.after.size(); ++i) {
        const auto& [path, bytes] = c.after[i];
        const fs::path file = before[i].first;
        SCOPED_TRACE(path);
        if (bytes == "-") {
            EXPECT_FALSE(fs::exists(file));
        } else {
            EXPECT_EQ(read_all(file), bytes == "=" ? before[i].second : bytes);
        }
    }
}

const Dialog start_fresh = {folder_dialog, {"="}, aircraft_folder};
const Dialog stop = {folder_dialog, {}, cancel};
const Dialog stop_again = {folder_dialog, {"={airplanes}"}, cancel};

std::vector<Case> cases() {
    const std::pair<std::string, std::string> one = {"aircraft.cfg", one_variation};
    const std::pair<std::string, std::string> two = {"aircraft.cfg", two_variations};
    const std::string no_window00 = "[Window Titles]\r\nWindow00=Main\r\nWindow01=Radio\r\n\r\n"
                                    "[Window01]\r\ngauge00=a!b\r\n[VCockpit01]\r\ngauge00=c!d\r\n";
    return {
        {"cancelled_at_once",
         {one, {"panel/panel.cfg", plain}},
         {stop},
         0,
         {{"panel/panel.cfg", "="}}},
        {"install",
         {one, {"panel/panel.cfg", plain}},
         {start_fresh,
          {offer_dialog,
           {"=Install", "panel/panel.cfg", "engine_start is not installed.", "Install would:",
            "copy engine_start.gau to panel/engine_start.gau", "add line 7 to [Window00]"},
           0},
          {outcome_dialog,
           {"Installed: engine_start in panel/panel.cfg.", "added line 7",
            "Work on another aircraft?"},
           0}},
         0,
         {{"panel/panel.cfg", with_ours}, {"panel/engine_start.gau", gau_bytes}}},
        {"install_then_remove_with_another_aircraft",
         {one, {"panel/panel.cfg", plain}},
         {start_fresh,
          {offer_dialog, {"=Install"}, 0},
          {outcome_dialog, {"Installed"}, 1},
          {folder_dialog, {"={airplanes}"}, aircraft_folder},
          {offer_dialog,
           {"=Remove", "engine_start is installed, and up to date.",
            "Remove would:", "remove line 7 from [Window00]", "delete panel/engine_start.gau"},
           0},
          {outcome_dialog, {"Removed: engine_start from panel/panel.cfg.", "deleted"}, 1},
          stop_again},
         0,
         {{"panel/panel.cfg", "="}, {"panel/engine_start.gau", "-"}}},
        {"update",
         {one, {"panel/panel.cfg", with_ours}, {"panel/engine_start.gau", fake_module(false, 1)}},
         {start_fresh,
          {offer_dialog,
           {"=Update|Remove", "is not the one beside engine_setup",
            "Update would:", "copy engine_start.gau"},
           0},
          {outcome_dialog, {"Updated: engine_start in panel/panel.cfg."}, 0}},
         0,
         {{"panel/panel.cfg", "="}, {"panel/engine_start.gau", gau_bytes}}},
        {"up_to_date_offers_remove_only_and_cancel_goes_back",
         {one, {"panel/panel.cfg", with_ours}, {"panel/engine_start.gau", gau_bytes}},
         {start_fresh, {offer_dialog, {"=Remove"}, -1}, stop_again},
         0,
         {{"panel/panel.cfg", "="}, {"panel/engine_start.gau", "="}}},
        {"several_panels_pick_one",
         {two, {"panel/panel.cfg", plain}, {"panel.2d/panel.cfg", plain}},
         {start_fresh,
          {pick_dialog, {"=panel|panel.2d|All of them", "use 2 panel folders"}, 1},
          {offer_dialog, {"=Install", "panel.2d/panel.cfg"}, 0},
          {outcome_dialog, {"Installed: engine_start in panel.2d/panel.cfg."}, 0}},
         0,
         {{"panel/panel.cfg", "="},
          {"panel.2d/panel.cfg", with_ours},
          {"panel/engine_start.gau", "-"},
          {"panel.2d/engine_start.gau", gau_bytes}}},
        {"several_panels_all",
         {two, {"panel/panel.cfg", plain}, {"panel.2d/panel.cfg", plain}},
         {start_fresh,
          {pick_dialog, {"=panel|panel.2d|All of them"}, 2},
          {offer_dialog, {"=Install", "panel/panel.cfg, panel.2d/panel.cfg"}, 0},
          {outcome_dialog, {"Installed"}, 0}},
         0,
         {{"panel/panel.cfg", with_ours}, {"panel.2d/panel.cfg", with_ours}}},
        {"several_panels_pick_cancelled_goes_back",
         {two, {"panel/panel.cfg", plain}, {"panel.2d/panel.cfg", plain}},
         {start_fresh, {pick_dialog, {}, -1}, stop_again},
         0,
         {{"panel/panel.cfg", "="}, {"panel.2d/panel.cfg", "="}}},
        {"panel_folder_chosen_itself",
         {two, {"panel/panel.cfg", plain}, {"panel.2d/panel.cfg", plain}},
         {{folder_dialog, {"="}, panel_2d_folder},
          {offer_dialog, {"=Install", "panel.2d/panel.cfg"}, 0},
          {outcome_dialog, {"Installed"}, 1},
          stop_again}, // the folder that holds the aircraft, not the aircraft
         0,
         {{"panel/panel.cfg", "="}, {"panel.2d/panel.cfg", with_ours}}},
        {"no_window00_pick_a_window",
         {one, {"panel/panel.cfg", no_window00}},
         {start_fresh,
          {pick_dialog, {"=Window01|VCockpit01", "has no [Window00]", "Pick the window"}, 1},
          {offer_dialog, {"=Install", "add line 9 to [VCockpit01]"}, 0},
          {outcome_dialog, {"Installed"}, 0}},
         0,
         {{"panel/panel.cfg",
           replaced(no_window00, "c!d\r\n", "c!d\r\ngauge01=" + ours + "\r\n")}}},
        {"no_window00_in_one_of_all",
         {two, {"panel/panel.cfg", plain}, {"panel.2d/panel.cfg", no_window00}},
         {start_fresh,
          {pick_dialog, {}, 2},
          {outcome_dialog,
           {"panel.2d/panel.cfg has no [Window00]", "Choose panel.2d alone"},
           0,
           DialogIcon::warning}},
         1,
         {{"panel/panel.cfg", "="}, {"panel.2d/panel.cfg", "="}}},
        {"gap_refused",
         {one, {"panel/panel.cfg", "[Window00]\r\ngauge00=a\r\ngauge02=c\r\n"}},
         {start_fresh,
          {outcome_dialog,
           {"engine_start cannot be installed in panel/panel.cfg:",
            "is not numbered as the simulator reads it", "Nothing was changed."},
           0,
           DialogIcon::warning}},
         1,
         {{"panel/panel.cfg", "="}, {"panel/engine_start.gau", "-"}}},
        {"alias_refused_in_dialog_words",
         {one, {"panel/panel.cfg", "[fltsim]\r\nalias=Other Plane\\panel\r\n"}},
         {start_fresh,
          {outcome_dialog,
           {"borrows the panel of Other Plane", "; choose that aircraft (",
            "the change will count for both"},
           0,
           DialogIcon::warning}},
         1,
         {{"panel/panel.cfg", "="}}},
        {"not_an_aircraft",
         {one, {"panel/panel.cfg", plain}},
         {{folder_dialog, {"="}, sim_folder},
          {outcome_dialog,
           {"Nothing to do here", "no panel folder with a panel.cfg in Sim",
            "Choose the aircraft's folder"},
           1,
           DialogIcon::warning},
          {folder_dialog, {"={sim}"}, cancel}}, // a folder chosen is remembered
         1,
         {{"panel/panel.cfg", "="}}},
        {"nothing_to_install",
         {one, {"panel/panel.cfg", plain}},
         {start_fresh,
          {outcome_dialog,
           {"cannot be installed", "no engine_start.gau to install",
            "(it belongs beside engine_setup)"},
           0,
           DialogIcon::warning}},
         1,
         {{"panel/panel.cfg", "="}},
         false},
        // A write Windows refuses as it refuses one in a protected folder: the offer to run as
        // administrator, with the folder as it was.
        {"refused_write_offers_administrator",
         {one, {"panel/panel.cfg", plain}},
         {start_fresh,
          {offer_dialog, {"=Install"}, 0, DialogIcon::information, 1, true},
          {offer_dialog,
           {"=Run as administrator", "Could not install in panel/panel.cfg",
            "cannot write panel/panel.cfg.engine_start.bak", "the panel folder is as it was",
            "Windows lets only an administrator change this folder."},
           0}},
         0,
         {{"panel/panel.cfg", "="}, {"panel/engine_start.gau", "-"}}},
        {"failed_write_is_an_error",
         {one, {"panel/panel.cfg", plain}},
         {start_fresh,
          {offer_dialog, {"=Install"}, 0, DialogIcon::information, 1},
          {outcome_dialog,
           {"Could not install in panel/panel.cfg", "cannot write",
            "the panel folder is as it was"},
           0,
           DialogIcon::error}},
         1,
         {{"panel/panel.cfg", "="}}},
    };
}

TEST(DoubleClick, Scripts) {
    for (const Case& c : cases()) {
        run_case(c);
    }
}

} // namespace

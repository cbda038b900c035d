// engine_setup's double click, headless: every dialog scripted through the dialogs' seam, on
// small fixture trees (a simulator folder with Modules, an aircraft with panel folders), in both
// builds. Each row is a script of the dialogs the user should see, in order, with the words each
// must hold and the answer the user gives, then the panel folders' files afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "setup/faces/double_click.h"
#include "aircraft/file_words.h"
#include "aircraft/module_owner.h"
#include "setup/faces/last_folder.h"
#include "tests/setup_files.h"

namespace {

namespace fs = std::filesystem;
using namespace setup_files;

const std::string ours = "engine_start!engine_start, 0,0,10,10";
const std::string gau_bytes = fake_module();
// The panel folder's log after engine_setup copied gau_bytes in.
const std::string log_of_our_copy =
    "2026-12-15 06:09:16 engine_setup install \"Plane\"\r\n  copied: "
    "engine_start.gau (" +
    module_sign(gau_bytes) + ")\r\n  outcome: done\r\n\r\n";
const std::string titles = "[Window Titles]\r\nWindow00=Main\r\n\r\n";
const std::string plain = titles + "[Window00]\r\nfile=main.bmp\r\ngauge00=a!b, 1,2\r\n";
const std::string with_ours = plain + "gauge01=" + ours + "\r\n";
const std::string one_variation = "[fltsim.0]\r\ntitle=Plane\r\npanel=\r\n";
const std::string two_variations = "[fltsim.0]\r\ntitle=Plane\r\npanel=\r\n[fltsim.1]\r\n"
                                   "title=Plane 2D\r\npanel=2d\r\n[fltsim.2]\r\npanel=2d\r\n";

// A module as fake_module() makes it, carrying another version (major.minor.patch).
std::string module_of_version(int major, int minor, int patch) {
    std::string bytes = fake_module();
    for (auto [at, value] :
         {std::pair{0x108, (major << 16) | minor}, std::pair{0x10C, patch << 16}}) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<char>(value >> (8 * i));
        }
    }
    return bytes;
}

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
const char* const kind_names[] = {"folder", "pick", "offer", "outcome"};

struct Dialog {
    Kind kind;
    // Each in the dialog's text; "=..." is the whole list of its items (pick, offer: "a|b") or
    // the folder the folder dialog starts at ({airplanes}: the simulator's aircraft folder,
    // {parent}: the aircraft's parent); "!..." is not in the text; ">..." is the button Enter
    // presses (offer; ">Cancel" for none of the actions).
    std::vector<std::string> says;
    int answer; // folder: a Folder; pick, offer: an index, -1 to cancel; outcome: 1 another
    DialogIcon icon = DialogIcon::information; // outcome
    int fail_write = 0;   // a write step to fail from this answer on (file_faults)
    bool denied = false;  // that step refused as access denied (a file held with every sharing
                          // allowed, in a folder that takes new files)
    bool protect = false; // from this answer on, the panel folder refuses every change, as a
                          // folder Windows protects does (and is foreseen to)
};

struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files; // under the aircraft folder
    std::vector<Dialog> script;
    int exit;
    // Afterwards, under the aircraft folder: the bytes; "-": not there; "=": as before.
    std::vector<std::pair<std::string, std::string>> after;
    bool shipped = true;  // an engine_start.gau to install
    bool fsuipc = true;   // FSUIPC in the simulator's Modules folder
    bool outside = false; // the aircraft kept outside the simulator's folder (in Downloads)
    // engine_setup started from inside the zip: its folder below the test's (Temp: the user's
    // folder for temporary files), with no engine_start.gau beside it; nullptr: beside the module.
    const char* zip = nullptr;
};

void run_case(const Case& c) {
    SCOPED_TRACE(c.name);
    const fs::path root = fresh_folder(std::string("double_click_") + c.name);
    const fs::path sim = root / "Sim";
    const fs::path airplanes = sim / "SimObjects" / "Airplanes";
    const fs::path aircraft =
        (c.outside ? root / "Downloads" : airplanes) / fs::u8path("Plan\xC3\xA9 \xCE\xB1");
    fs::create_directories(sim / "Modules");
    if (c.fsuipc) {
        write_all(sim / "Modules" / "FSUIPC4.dll", "MZ");
    }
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
    auto expect = [&](Kind kind, const std::string& text, const std::string& items,
                      const std::string& enter = "") {
        if (next >= c.script.size()) {
            ADD_FAILURE() << "a dialog more than the script: " << text << items;
            return static_cast<const Dialog*>(nullptr);
        }
        const Dialog& d = c.script[next++];
        // Kept with the test's output: every dialog's words, for a reader to look at.
        std::ofstream(root / "dialogs.txt", std::ios::app)
            << "---- " << next << " " << kind_names[kind] << "\n"
            << text << (items.empty() ? "" : "\n[" + items + "]") << "\n";
        SCOPED_TRACE("dialog " + std::to_string(next) + ": " + text + "\n[" + items + "]");
        EXPECT_EQ(d.kind, kind);
        for (const std::string& say : d.says) {
            const std::string meant = replaced(
                replaced(replaced(replaced(say, "/", separator), "{airplanes}", shown(airplanes)),
                         "{sim}", shown(sim)),
                "{parent}", shown(aircraft.parent_path()));
            if (say[0] == '=') {
                EXPECT_EQ(items, meant.substr(1));
            } else if (say[0] == '>') {
                EXPECT_EQ(enter, meant.substr(1));
            } else if (say[0] == '!') {
                EXPECT_EQ(text.find(meant.substr(1)), std::string::npos) << "\"" << meant << "\"";
            } else {
                EXPECT_NE(text.find(meant), std::string::npos) << "no \"" << meant << "\"";
            }
        }
        // Paths in a dialog are kept short: never the aircraft's whole path.
        EXPECT_EQ(text.find(shown(aircraft)), std::string::npos);
        file_faults = {d.fail_write, 0, d.denied, d.protect ? aircraft / "panel" : FilePath()};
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
    dialogs.choose_folder = [&](const std::string& prompt, const std::string& start,
                                std::string* folder) {
        const Dialog* d = expect(folder_dialog, prompt, start);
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
        const bool some = default_action >= 0 && default_action < static_cast<int>(actions.size());
        const Dialog* d =
            expect(offer_dialog, text, joined(actions), some ? actions[default_action] : "Cancel");
        // Enter never deletes, nor goes back to an older module.
        EXPECT_TRUE(!some || (actions[default_action].find("Remove") == std::string::npos &&
                              actions[default_action].find("Take out") == std::string::npos &&
                              actions[default_action].find(" older") == std::string::npos))
            << text;
        return d != nullptr ? d->answer : -1;
    };
    dialogs.outcome = [&](DialogIcon icon, const std::string& text) {
        const Dialog* d = expect(outcome_dialog, text, "");
        EXPECT_TRUE(d == nullptr || d->icon == icon) << text;
        return d != nullptr && d->answer == 1;
    };
    // Started again as administrator: nothing more of this run.
    dialogs.run_as_administrator = [] { return true; };
    const int code =
        c.zip ? run_double_click(dialogs, "", {root / fs::u8path(c.zip), root / "Temp"})
              : run_double_click(dialogs, shown(root / "engine_start.gau"), {root, root / "Temp"});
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

const Dialog start_fresh = {folder_dialog, {"=", "Choose the aircraft folder"}, aircraft_folder};
const Dialog stop = {folder_dialog, {}, cancel};
const Dialog stop_again = {folder_dialog, {"={airplanes}"}, cancel};

std::vector<Case> cases() {
    const std::pair<std::string, std::string> one = {"aircraft.cfg", one_variation};
    const std::pair<std::string, std::string> two = {"aircraft.cfg", two_variations};
    const std::string no_window00 = "[Window Titles]\r\nWindow00=Main\r\nWindow01=Radio\r\n\r\n"
                                    "[Window01]\r\ngauge00=a!b\r\n[VCockpit01]\r\ngauge00=c!d\r\n";
    const std::string gap = "[Window00]\r\ngauge00=a\r\ngauge02=c\r\ngauge03=d\r\n";
    const std::string gap_and_radio = "[Window Titles]\r\nWindow00=Main\r\nWindow01=Radio\r\n\r\n" +
                                      gap + "[Window01]\r\ngauge00=b\r\n";
    const std::string older = module_of_version(1, 9, 0), newer = module_of_version(2, 1, 0);
    // A DLL of a higher version that is not engine_start (another original file name).
    const std::string utf16_name = std::string("e\0n\0g\0i\0n\0e\0_\0s\0t\0a\0r\0t\0", 24);
    const std::string foreign = replaced(module_of_version(3, 0, 0), utf16_name,
                                         std::string("o\0t\0h\0e\0r\0_\0g\0a\0u\0g\0e\0_\0", 24));
    auto inside_zip = [&](const char* name, const char* program) {
        return Case{name,
                    {one, {"panel/panel.cfg", plain}},
                    {{offer_dialog, {"=", "Extract all files first"}, -1}},
                    1,
                    {{"panel/panel.cfg", "="}},
                    true,
                    true,
                    false,
                    program};
    };
    const std::string jet = "[fltsim.0]\r\ntitle=Jet\r\npanel=\r\n[GeneralEngineData]\r\n"
                            "engine_type=1\r\nEngine.0=0,0,0\r\n";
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
           {"=Install", ">Install", "Plan\xC3\xA9 \xCE\xB1: panel/panel.cfg",
            "engine_start is not installed.",
            "Install would:", "copy engine_start.gau to panel/engine_start.gau",
            "add line 7 to [Window00]", "!left behind", "!Written down"},
           0},
          {outcome_dialog,
           {"Installed: engine_start in Plan\xC3\xA9 \xCE\xB1 (panel/panel.cfg).", "added line 7",
            "Written down in panel/engine_setup.log.", "Work on another aircraft?"},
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
           {"=Remove", ">Cancel", "engine_start is installed, and ready.",
            "Remove would:", "remove line 7 from [Window00]", "delete panel/engine_start.gau",
            "!left behind", "copies kept afterwards: panel/panel.cfg.engine_start.bak"},
           0},
          {outcome_dialog,
           {"Removed: engine_start from Plan\xC3\xA9 \xCE\xB1 (panel/panel.cfg).", "deleted",
            "left behind: panel/panel.cfg.engine_start.bak"},
           1},
          stop_again},
         0,
         {{"panel/panel.cfg", "="}, {"panel/engine_start.gau", "-"}}},
        // An older module there: Update, with both versions said.
        {"update",
         {one, {"panel/panel.cfg", with_ours}, {"panel/engine_start.gau", older}},
         {start_fresh,
          {offer_dialog,
           {"=Update|Remove|Remove, and take out the module", ">Update",
            "is version 1.9.0, not the one beside engine_setup "
            "(version 2.0.0).",
            "Update would:", "copy engine_start.gau"},
           0},
          {outcome_dialog,
           {"Updated: engine_start in Plan\xC3\xA9 \xCE\xB1 (panel/panel.cfg)."},
           0}},
         0,
         {{"panel/panel.cfg", "="},
          {"panel/engine_start.gau", gau_bytes},
          {"panel/engine_start.gau.bak", older}}},
        // An engine_start.gau that is not the module, of a higher version: no version to
        // compare, so Install replaces it, keeping it first (the module beside the program, as
        // the double click runs).
        {"foreign_dll_of_a_higher_version_is_replaced",
         {one, {"panel/panel.cfg", plain}, {"panel/engine_start.gau", foreign}},
         {start_fresh,
          {offer_dialog, {"=Install|Take out the module", ">Install", "is not the module"}, 0},
          {outcome_dialog, {"Installed"}, 0}},
         0,
         {{"panel/engine_start.gau", gau_bytes}, {"panel/engine_start.gau.bak", foreign}}},
        // A newer module there: said so, and Enter goes back to an older one only when asked.
        {"newer_module_kept",
         {one, {"panel/panel.cfg", with_ours}, {"panel/engine_start.gau", newer}},
         {start_fresh,
          {offer_dialog,
           {"=Replace with older|Remove|Remove, and take out the module", ">Cancel",
            "is version 2.1.0, not the one beside engine_setup (version 2.0.0): it is newer",
            "panel/engine_start.gau stays as it is: engine_setup cannot tell whether it put it "
            "there (panel/engine_setup.log, its record of the modules it copied, is not there)"},
           -1},
          stop_again},
         0,
         {{"panel/panel.cfg", "="}, {"panel/engine_start.gau", "="}}},
        {"newer_module_replaced_when_asked",
         {one, {"panel/panel.cfg", with_ours}, {"panel/engine_start.gau", newer}},
         {start_fresh,
          {offer_dialog, {"=Replace with older|Remove|Remove, and take out the module"}, 0},
          {outcome_dialog, {"Installed: engine_start in"}, 0}},
         0,
         {{"panel/panel.cfg", "="},
          {"panel/engine_start.gau", gau_bytes},
          {"panel/engine_start.gau.bak", newer}}},
        // Remove takes out our line and leaves the user's module; taking it out keeps a copy.
        {"remove_leaves_users_module",
         {one, {"panel/panel.cfg", with_ours}, {"panel/engine_start.gau", newer}},
         {start_fresh,
          {offer_dialog, {}, 1},
          {outcome_dialog,
           {"Removed", "panel/engine_start.gau was left as it was: engine_setup cannot tell "
                       "whether it put it there"},
           0}},
         0,
         {{"panel/panel.cfg", plain}, {"panel/engine_start.gau", newer}}},
        {"users_module_taken_out_with_a_copy",
         {one, {"panel/panel.cfg", with_ours}, {"panel/engine_start.gau", newer}},
         {start_fresh,
          {offer_dialog, {"\"Remove, and take out the module\" would:"}, 2},
          {outcome_dialog, {"Removed"}, 0}},
         0,
         {{"panel/panel.cfg", plain},
          {"panel/engine_start.gau", "-"},
          {"panel/engine_start.gau.bak", newer}}},
        // No line of ours, a module of the user's: nothing of ours to remove.
        {"no_line_users_module",
         {one, {"panel/panel.cfg", plain}, {"panel/engine_start.gau", older}},
         {start_fresh,
          {offer_dialog,
           {"=Install|Take out the module", ">Install", "engine_start is not installed.",
            "!Remove would"},
           -1},
          stop_again},
         0,
         {{"panel/panel.cfg", "="}, {"panel/engine_start.gau", "="}}},
        // Installed, up to date, and no FSUIPC: check's verdict, not "ready".
        {"installed_without_fsuipc",
         {one,
          {"panel/panel.cfg", with_ours},
          {"panel/engine_start.gau", gau_bytes},
          {"panel/engine_setup.log", log_of_our_copy}},
         {start_fresh,
          {offer_dialog,
           {"=Remove", ">Cancel", "engine_start is installed, but not ready: FSUIPC is missing",
            "!and ready", "!not the one"},
           -1},
          stop_again},
         0,
         {{"panel/panel.cfg", "="}, {"panel/engine_start.gau", "="}},
         true,
         false},
        {"install_without_fsuipc",
         {one, {"panel/panel.cfg", plain}},
         {start_fresh,
          {offer_dialog, {"=Install", ">Install", "FSUIPC not found in Sim/Modules"}, 0},
          {outcome_dialog, {"Installed", "Still to do:", "FSUIPC is missing"}, 0}},
         0,
         {{"panel/panel.cfg", with_ours}},
         true,
         false},
        {"installed_without_module",
         {one, {"panel/panel.cfg", with_ours}},
         {start_fresh,
          {offer_dialog,
           {"=Install|Remove", ">Install",
            "engine_start is installed, but not ready: the simulator finds no engine_start.gau",
            "!not the one"},
           0},
          {outcome_dialog, {"Installed"}, 0}},
         0,
         {{"panel/panel.cfg", "="}, {"panel/engine_start.gau", gau_bytes}}},
        {"installed_with_a_file_that_is_not_the_module",
         {one, {"panel/panel.cfg", with_ours}, {"panel/engine_start.gau", "MZ not a module"}},
         {start_fresh,
          {offer_dialog,
           {"=Install|Remove|Remove, and take out the module", ">Install",
            "installed, but not ready: the engine_start.gau the "
            "simulator finds is not the module",
            "keep the other panel/engine_start.gau"},
           0},
          {outcome_dialog, {"Installed"}, 0}},
         0,
         {{"panel/panel.cfg", "="},
          {"panel/engine_start.gau", gau_bytes},
          {"panel/engine_start.gau.bak", "MZ not a module"}}},
        {"installed_in_a_jet",
         {{"aircraft.cfg", jet},
          {"panel/panel.cfg", with_ours},
          {"panel/engine_start.gau", gau_bytes},
          {"panel/engine_setup.log", log_of_our_copy}},
         {start_fresh,
          {offer_dialog,
           {"=Remove", ">Cancel", "not ready: the aircraft's engines are jet engines",
            "Engines: the aircraft's engines are jet engines, and engine_start starts piston "
            "engines only (engine_type=1"},
           -1},
          stop_again},
         0,
         {{"panel/panel.cfg", "="}}},
        {"up_to_date_offers_remove_only_and_cancel_goes_back",
         {one,
          {"panel/panel.cfg", with_ours},
          {"panel/engine_start.gau", gau_bytes},
          {"panel/engine_setup.log", log_of_our_copy}},
         {start_fresh, {offer_dialog, {"=Remove", ">Cancel"}, -1}, stop_again},
         0,
         {{"panel/panel.cfg", "="}, {"panel/engine_start.gau", "="}}},
        {"several_panels_pick_one",
         {two, {"panel/panel.cfg", plain}, {"panel.2d/panel.cfg", plain}},
         {start_fresh,
          {pick_dialog,
           {"=panel: used by Plane|panel.2d: used by Plane 2D, fltsim.2|All of them",
            "use 2 panel folders", "the others will not"},
           1},
          {offer_dialog, {"=Install", "panel.2d/panel.cfg"}, 0},
          {outcome_dialog,
           {"Installed: engine_start in Plan\xC3\xA9 \xCE\xB1 (panel.2d/panel.cfg)."},
           0}},
         0,
         {{"panel/panel.cfg", "="},
          {"panel.2d/panel.cfg", with_ours},
          {"panel/engine_start.gau", "-"},
          {"panel.2d/engine_start.gau", gau_bytes}}},
        {"several_panels_all",
         {two, {"panel/panel.cfg", plain}, {"panel.2d/panel.cfg", plain}},
         {start_fresh,
          {pick_dialog, {}, 2},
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
          {pick_dialog,
           {"=Window01 (Radio)|VCockpit01 (virtual cockpit)", "has no [Window00]",
            "Pick the window"},
           1},
          {offer_dialog, {"=Install", "add line 9 to [VCockpit01]"}, 0},
          {outcome_dialog, {"Installed"}, 0}},
         0,
         {{"panel/panel.cfg",
           replaced(no_window00, "c!d\r\n", "c!d\r\ngauge01=" + ours + "\r\n")}}},
        // All of them, one panel without [Window00]: its window asked for, the others go on.
        {"no_window00_in_one_of_all",
         {two, {"panel/panel.cfg", plain}, {"panel.2d/panel.cfg", no_window00}},
         {start_fresh,
          {pick_dialog, {}, 2},
          {pick_dialog,
           {"panel.2d/panel.cfg has no [Window00]", "=Window01 (Radio)|VCockpit01 "
                                                    "(virtual cockpit)"},
           0},
          {offer_dialog,
           {"=Install", "panel/panel.cfg, panel.2d/panel.cfg", "add line 7 to [Window00]",
            "add line 7 to [Window01]"},
           0},
          {outcome_dialog, {"Installed"}, 0}},
         0,
         {{"panel/panel.cfg", with_ours},
          {"panel.2d/panel.cfg",
           replaced(no_window00, "a!b\r\n", "a!b\r\ngauge01=" + ours + "\r\n")}}},
        // A gap in [Window00]: the lines to renumber, and nothing else to offer.
        {"gap_refused",
         {one, {"panel/panel.cfg", gap}},
         {start_fresh,
          {outcome_dialog,
           {"engine_start cannot be installed:", "is not numbered as the simulator reads it",
            "renumber in panel/panel.cfg:", "line 3: gauge02=c  ->  gauge01",
            "line 4: gauge03=d  ->  gauge02", "Nothing was changed."},
           0,
           DialogIcon::warning}},
         1,
         {{"panel/panel.cfg", "="}, {"panel/engine_start.gau", "-"}}},
        // ... and with another window to choose, that offered in the dialog.
        {"gap_another_window",
         {one, {"panel/panel.cfg", gap_and_radio}},
         {start_fresh,
          {offer_dialog,
           {"=Choose another window", ">Choose another window", "line 7: gauge02=c  ->  gauge01"},
           0},
          {pick_dialog, {"=Window01 (Radio)"}, 0}, // not the window refused
          {offer_dialog, {"=Install", "add line 11 to [Window01]"}, 0},
          {outcome_dialog, {"Installed"}, 0}},
         0,
         {{"panel/panel.cfg", gap_and_radio + "gauge01=" + ours + "\r\n"}}},
        // A refused panel of several: another panel offered there.
        {"refused_panel_offers_another",
         {two, {"panel/panel.cfg", gap}, {"panel.2d/panel.cfg", plain}},
         {start_fresh,
          {pick_dialog, {}, 0},
          {offer_dialog, {"=Choose another panel", "line 3: gauge02=c"}, 0},
          {pick_dialog, {"use 2 panel folders"}, 1},
          {offer_dialog, {"=Install", "panel.2d/panel.cfg"}, 0},
          {outcome_dialog, {"Installed"}, 0}},
         0,
         {{"panel/panel.cfg", "="}, {"panel.2d/panel.cfg", with_ours}}},
        {"html_gauges_said_at_once",
         {one, {"panel/panel.cfg", "[Window00]\r\nhtmlgauge00=a/b.html, 0,0,10,10\r\n"}},
         {start_fresh,
          {outcome_dialog,
           {"panel/panel.cfg holds only HTML gauges", "Nothing was changed.", "![Window00]"},
           0,
           DialogIcon::warning}},
         1,
         {{"panel/panel.cfg", "="}}},
        // A panel.cfg engine_setup cannot change: named short, "nothing changed" said once.
        {"unreadable_panel_said_short",
         {one, {"panel/panel.cfg", "[Window00]\r\ngauge00=a!b\rgauge01=c!d\r\n"}},
         {start_fresh,
          {outcome_dialog,
           {"panel/panel.cfg has line endings engine_setup cannot keep", "Nothing was changed.",
            "!nothing changed"},
           0,
           DialogIcon::warning}},
         1,
         {{"panel/panel.cfg", "="}}},
        // All of them, one of HTML gauges: that one left out, said in the offer.
        {"html_panel_left_out_of_all",
         {two,
          {"panel/panel.cfg", plain},
          {"panel.2d/panel.cfg", "[Window00]\r\nhtmlgauge00=a/b.html, 0,0,10,10\r\n"}},
         {start_fresh,
          {pick_dialog, {}, 2},
          {offer_dialog,
           {"=Install", "Plan\xC3\xA9 \xCE\xB1: panel/panel.cfg\n",
            "Left out: panel.2d/panel.cfg holds only HTML gauges"},
           0},
          {outcome_dialog,
           {"Installed: engine_start in Plan\xC3\xA9 \xCE\xB1 (panel/panel.cfg)."},
           0}},
         0,
         {{"panel/panel.cfg", with_ours}, {"panel.2d/panel.cfg", "="}}},
        // An alias: the aircraft whose panel it borrows, offered and worked on.
        {"alias_offers_that_aircraft",
         {one,
          {"panel/panel.cfg", "[fltsim]\r\nalias=Other Plane\\panel\r\n"},
          {"../Other Plane/aircraft.cfg", one_variation},
          {"../Other Plane/panel/panel.cfg", plain}},
         {start_fresh,
          {offer_dialog,
           {"=Work on Other Plane", ">Work on Other Plane", "borrows the panel of Other Plane",
            "counts for both"},
           0},
          {offer_dialog, {"=Install", "Other Plane: panel/panel.cfg"}, 0},
          {outcome_dialog, {"Installed: engine_start in Other Plane (panel/panel.cfg)."}, 0}},
         0,
         {{"panel/panel.cfg", "="}, {"../Other Plane/panel/panel.cfg", with_ours}}},
        {"alias_to_nothing_refused",
         {one, {"panel/panel.cfg", "[fltsim]\r\nalias=No Plane\\panel\r\n"}},
         {start_fresh,
          {outcome_dialog,
           {"borrows the panel of No Plane", "which is not there"},
           0,
           DialogIcon::warning}},
         1,
         {{"panel/panel.cfg", "="}}},
        // Kept outside the simulator: its folder asked for, then on as --simulator goes.
        {"outside_the_simulator",
         {one, {"panel/panel.cfg", plain}},
         {start_fresh,
          {offer_dialog,
           {"=Choose the simulator's folder", "is kept outside the simulator's folder"},
           0},
          {folder_dialog, {"={parent}", "Choose the simulator's folder", "!aircraft"}, sim_folder},
          {offer_dialog, {"=Install"}, 0},
          {outcome_dialog, {"Installed"}, 0}},
         0,
         {{"panel/panel.cfg", with_ours}},
         true,
         true,
         true,
         nullptr},
        {"outside_the_simulator_another_folder_asked_for",
         {one, {"panel/panel.cfg", plain}},
         {start_fresh,
          {offer_dialog, {"=Choose the simulator's folder"}, 0},
          {folder_dialog, {"={parent}"}, aircraft_folder},
          {offer_dialog,
           {"=Choose the simulator's folder", "Plan\xC3\xA9 \xCE\xB1 holds no Modules folder"},
           -1},
          {folder_dialog, {"={parent}"}, cancel}},
         0,
         {{"panel/panel.cfg", "="}},
         true,
         true,
         true,
         nullptr},
        // Double-clicked inside the zip: extract first, and nothing else. Explorer runs it from
        // a folder named after the zip in the temporary folder, other tools from one of their
        // own there, and a zip opened as a folder shows its path.
        inside_zip("started_inside_the_zip", "Temp/Temp1_engine_start.zip"),
        inside_zip("started_inside_the_zip_by_another_tool", "Temp/7zO1A2B3C"),
        inside_zip("started_inside_the_zip_opened_as_a_folder",
                   "Downloads/engine_start.ZIP/engine_start"),
        {"not_an_aircraft",
         {one, {"panel/panel.cfg", plain}},
         {{folder_dialog, {"="}, sim_folder},
          {outcome_dialog,
           {"Nothing to do here", "no panel folder with a panel.cfg in Sim",
            "Choose the aircraft's folder"},
           1,
           DialogIcon::warning},
          {folder_dialog, {"="}, cancel}}, // remembered only where an aircraft was found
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
        // A write Windows refuses in a protected folder: the offer to run as administrator,
        // with the folder as it was.
        {"refused_write_offers_administrator",
         {one, {"panel/panel.cfg", plain}},
         {start_fresh,
          {offer_dialog, {"=Install"}, 0, DialogIcon::information, 0, false, true},
          {offer_dialog,
           {"=Run as administrator", "Could not install in Plan\xC3\xA9 \xCE\xB1 (panel/panel.cfg)",
            "cannot change panel/panel.cfg.engine_start.bak: access denied",
            "Windows lets only an administrator change this folder.", "!Written down"},
           0}},
         0,
         {{"panel/panel.cfg", "="}, {"panel/engine_start.gau", "-"}}},
        // A folder Windows protects, known before the offer: the offer says so and the way on.
        {"protected_folder_reaches_the_offer",
         {one, {"panel/panel.cfg", plain}},
         {{folder_dialog,
           {"=", "Choose the aircraft folder"},
           aircraft_folder,
           DialogIcon::information,
           0,
           false,
           true},
          {offer_dialog, {"=Run as administrator", "administrator"}, -1},
          stop_again},
         0,
         {{"panel/panel.cfg", "="}, {"panel/engine_start.gau", "-"}}},
        // Access denied where the folder takes new files: a file held or locked, for which an
        // administrator is no help: never offered.
        {"refused_write_in_a_folder_that_takes_files_is_no_administrators",
         {one, {"panel/panel.cfg", plain}},
         {start_fresh,
          {offer_dialog, {"=Install"}, 0, DialogIcon::information, 1, true},
          {outcome_dialog,
           {"Could not install", "!administrator", "!protects"},
           0,
           DialogIcon::error}},
         1,
         {{"panel/panel.cfg", "="}}},
        // Our line there, in a window the simulator never opens: installed, not ready.
        {"line_there_but_not_read",
         {one,
          {"panel/panel.cfg", "[Window Titles]\r\nWindow00=Main\r\n[Window00]\r\ngauge00=a!b\r\n"
                              "[Window01]\r\ngauge00=engine_start!engine_start, 0,0,10,10\r\n"},
          {"panel/engine_start.gau", gau_bytes},
          {"panel/engine_setup.log", log_of_our_copy}},
         {start_fresh,
          {offer_dialog,
           {"engine_start is installed, but not ready: the gauge line is not read",
            "!not installed"},
           -1},
          stop_again},
         0,
         {{"panel/panel.cfg", "="}}},
        // A UTF-16 panel.cfg with our line, our module beside it: the line is said to be there.
        {"panel_cfg_in_utf16_with_our_line",
         {one,
          {"panel/panel.cfg",
           "\xFF\xFE" + std::string("[\0W\0i\0n\0d\0o\0w\0\x30\0\x30\0]\0\r\0\n\0", 24) +
               [] {
                   std::string wide;
                   for (const char c :
                        std::string("gauge00=engine_start!engine_start, 0,0,10,10\r\n")) {
                       wide += c;
                       wide += '\0';
                   }
                   return wide;
               }()},
          {"panel/engine_start.gau", gau_bytes},
          {"panel/engine_setup.log", log_of_our_copy}},
         {start_fresh,
          {outcome_dialog,
           {"engine_start's gauge line is in the panel.cfg", "saved as Unicode (UTF-16)",
            "!is not installed"},
           0,
           DialogIcon::warning}},
         1,
         {{"panel/panel.cfg", "="}}},
        // No [Window Titles]: said as it is, and only the windows the simulator opens offered.
        {"no_window_titles",
         {one, {"panel/panel.cfg", "[Window00]\r\ngauge00=a!b\r\n[VCockpit01]\r\ngauge00=c!d\r\n"}},
         {start_fresh,
          {pick_dialog,
           {"=VCockpit01 (virtual cockpit)",
            "has no [Window Titles], so the simulator opens none of its [WindowNN] windows",
            "!has no [Window00]"},
           -1},
          stop_again},
         0,
         {{"panel/panel.cfg", "="}}},
        // A panel.cfg engine_setup cannot read: it does not say whether engine_start is there.
        {"panel_cfg_in_utf16",
         {one, {"panel/panel.cfg", std::string("\xFF\xFE[\0W\0]\0", 8)}},
         {start_fresh,
          {outcome_dialog,
           {"cannot tell whether engine_start is installed", "saved as Unicode (UTF-16)",
            "!is not installed"},
           0,
           DialogIcon::warning}},
         1,
         {{"panel/panel.cfg", "="}}},
        {"failed_write_is_an_error",
         {one, {"panel/panel.cfg", plain}},
         {start_fresh,
          {offer_dialog, {"=Install"}, 0, DialogIcon::information, 1},
          {outcome_dialog,
           {"Could not install in Plan\xC3\xA9 \xCE\xB1 (panel/panel.cfg)", "cannot write",
            "the panel folder is as it was", "!Written down"},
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

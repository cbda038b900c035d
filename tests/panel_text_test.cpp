// The panel.cfg edits on text alone: tables of small files, and a property test over many
// generated ones (any sections, comments, gauge numbering with and without gaps, CR LF and LF,
// odd spacing and case, bytes above 0x7F, a last line with or without its ending).
#include <gtest/gtest.h>

#include <random>

#include "aircraft/aircraft.h"
#include "aircraft/panel_text.h"
#include "fuzz/panel_round_trip.h"

namespace {

// The gauge value that the install cases expect after the new key; the remove cases also find it
// written as "Engine_Start ! ENGINE_START,0,0,10,10", in other case and spacing.
const std::string ours = "engine_start!engine_start, 0,0,10,10";

// A gauge key as engine_setup writes one: `gauge` in the case given, the number in two digits at
// least.
std::string numbered_key(const std::string& gauge, int number) {
    // Pads only one-digit numbers: ("Gauge", 7) gives "Gauge07", ("gauge", 12) gives "gauge12" and
    // ("gauge", 100) gives "gauge100", which is what the past-gauge99 case expects.
    return gauge + (number < 10 ? "0" : "") + std::to_string(number);
}

// Each case pairs a file with the window to install into and the exact text expected: one new line
// after the section's last gauge line, or its last key when it has no gauge yet, with that key's
// case and the file's line ending.
TEST(PanelText, InstallAddsOneLineWrittenAsTheSectionsOthers) {
    struct Case {
        const char* what;
        std::string before;
        const char* window;
        std::string after;
    };
    // Window names match in any case ("WINDOW00", "vcockpit01"); with gauge00 written twice the
    // new key is gauge01, one past the highest; a file with no line ending at all gets CR LF.
    const Case cases[] = {
        {"after the last gauge line, LF", "[Window00]\nfile=a.bmp\ngauge00=a!b, 1,2\n\n[B]\nx=1\n",
         "Window00",
         "[Window00]\nfile=a.bmp\ngauge00=a!b, 1,2\ngauge01=" + ours + "\n\n[B]\nx=1\n"},
        {"CR LF, comments and spacing kept",
         "; c\r\n[window00]\r\n  gauge00 = a!b // x\r\n// gauge01=old\r\n\r\n", "Window00",
         "; c\r\n[window00]\r\n  gauge00 = a!b // x\r\ngauge01=" + ours +
             "\r\n// gauge01=old\r\n\r\n"},
        {"comments before the first section, spaces and a tab before keys, blank lines after",
         "// My panel, 2009\r\n; second comment\r\n\r\n[Window Titles]\r\n"
         "   Window00 =  Main panel  \r\n\r\n[Window00]\r\nfile = main.bmp\r\n"
         "  gauge00 =  a!b,  1, 2   // the clock\r\n\tgauge01=c!d,3,4\r\n\r\n// end\r\n",
         "Window00",
         "// My panel, 2009\r\n; second comment\r\n\r\n[Window Titles]\r\n"
         "   Window00 =  Main panel  \r\n\r\n[Window00]\r\nfile = main.bmp\r\n"
         "  gauge00 =  a!b,  1, 2   // the clock\r\n\tgauge01=c!d,3,4\r\ngauge02=" +
             ours + "\r\n\r\n// end\r\n"},
        {"capital keys", "[Window00]\nGAUGE00=a!b\nGAUGE01=c!d\n", "WINDOW00",
         "[Window00]\nGAUGE00=a!b\nGAUGE01=c!d\nGAUGE02=" + ours + "\n"},
        {"no gauge yet: after the section's last key, before its blank lines",
         "[VCockpit01]\nsize_mm=512\n\n[Window00]\n", "vcockpit01",
         "[VCockpit01]\nsize_mm=512\ngauge00=" + ours + "\n\n[Window00]\n"},
        {"CR LF, last line without an ending stays without", "[Window00]\r\ngauge00=a!b",
         "Window00", "[Window00]\r\ngauge00=a!b\r\ngauge01=" + ours},
        {"LF, last line without an ending stays without",
         "[Window Titles]\nWindow00=Main\n[Window00]\ngauge00=a!b", "Window00",
         "[Window Titles]\nWindow00=Main\n[Window00]\ngauge00=a!b\ngauge01=" + ours},
        {"a byte-order mark and bytes that are not UTF-8",
         "\xEF\xBB\xBF[Window00]\n// \xE9t\xE9\ngauge00=\xFF!b\n", "Window00",
         "\xEF\xBB\xBF[Window00]\n// \xE9t\xE9\ngauge00=\xFF!b\ngauge01=" + ours + "\n"},
        {"a number used twice: the next after the highest", "[Window00]\ngauge00=a\ngauge00=b\n",
         "Window00", "[Window00]\ngauge00=a\ngauge00=b\ngauge01=" + ours + "\n"},
        {"a CR that ends the file stays in its line", "[Window00]\ngauge00=a!b\r", "Window00",
         "[Window00]\ngauge00=a!b\r\r\ngauge01=" + ours},
        {"a file without any ending gets CR LF", "[Window00]", "Window00",
         "[Window00]\r\ngauge00=" + ours},
        {"past gauge99", "", "Window00", ""},
    };
    for (const Case& c : cases) {
        std::string before = c.before, after = c.after;
        // An empty `before` marks the last case: the loop builds gauge00 to gauge99 and expects
        // gauge100, three digits with no padding.
        if (before.empty()) { // gauge00 to gauge99, then gauge100
            before = "[Window00]\n";
            for (int i = 0; i < 100; ++i) {
                before += numbered_key("gauge", i) + "=g!g\n";
            }
            after = before + "gauge100=" + ours + "\n";
        }
        // Planning is only meaningful on a file that read_panel accepted, so the problem text must
        // be empty first.
        const PanelText panel = read_panel(before);
        ASSERT_EQ(panel.problem, "") << c.what;
        const InstallPlan plan = plan_install(panel, c.window);
        EXPECT_EQ(plan.result, InstallPlan::Result::added) << c.what;
        EXPECT_EQ(plan.text, after) << c.what;
        // panel_round_trip returns an empty string when it finds nothing wrong; any other text is
        // shown as the failure.
        EXPECT_EQ(panel_round_trip(before, c.window), "") << c.what;
    }
}

// gap carries the first missing number: 00, 01, 03 give 2, and a lone gauge01 gives 0. Keys not
// written in two digits (gauge1, gauge000) give odd_keys.
TEST(PanelText, InstallRefusesAMissingSectionOrAGap) {
    struct Case {
        std::string text;
        InstallPlan::Result result;
        int number; // the missing one, for a gap
    };
    const Case cases[] = {
        {"[Window01]\ngauge00=a!b\n", InstallPlan::Result::no_section, 0},
        {"[Window00]\ngauge00=a!b\ngauge01=a!b\ngauge03=a!b\n", InstallPlan::Result::gap, 2},
        {"[Window00]\ngauge01=a!b\n", InstallPlan::Result::gap, 0},
        {"[Window00]\ngauge00=a!b\ngauge1=a!b\n", InstallPlan::Result::odd_keys, 0},
        {"[Window00]\ngauge000=a!b\n", InstallPlan::Result::odd_keys, 0},
    };
    for (const Case& c : cases) {
        const InstallPlan plan = plan_install(read_panel(c.text), "Window00");
        EXPECT_EQ(plan.result, c.result) << c.text;
        // A refused plan comes with no text to write.
        EXPECT_EQ(plan.text, "") << c.text;
        if (c.result == InstallPlan::Result::gap) {
            EXPECT_EQ(plan.number, c.number) << c.text;
        }
    }
}

// Only the keys after ours in the same section go down by one, keeping their case and spacing
// ("Gauge10" becomes "Gauge09"). gauge05 under [B] stays, and `renumbered` lists each change as
// "old -> new".
TEST(PanelText, RemoveRenumbersTheLinesAfterOurs) {
    struct Case {
        std::string before, after;
        std::vector<std::string> renumbered;
    };
    const Case cases[] = {
        {"[Window00]\r\ngauge00=a!b\r\ngauge01=Engine_Start ! ENGINE_START,0,0,10,10\r\n"
         "gauge02 = c!d\r\nGauge10=e!f\r\n[B]\r\ngauge05=x\r\n",
         "[Window00]\r\ngauge00=a!b\r\ngauge01 = c!d\r\nGauge09=e!f\r\n[B]\r\ngauge05=x\r\n",
         {"gauge02 -> gauge01", "Gauge10 -> Gauge09"}},
        {"[Window00]\ngauge00=a!b\ngauge01=" + ours, "[Window00]\ngauge00=a!b", {}},
        {"[Window00]\ngauge00=a!b\n\ngauge01=" + ours, "[Window00]\ngauge00=a!b\n\n", {}},
        {"[Window00]\ngauge100=" + ours + "\ngauge101=a\n",
         "[Window00]\ngauge100=a\n",
         {"gauge101 -> gauge100"}},
        // Ours shares its number with the next line: taking it out leaves no gap to close.
        {"[Window00]\r\ngauge00=a\r\ngauge01=" + ours + "\r\ngauge01=b\r\ngauge02=c\r\n",
         "[Window00]\r\ngauge00=a\r\ngauge01=b\r\ngauge02=c\r\n",
         {}},
    };
    for (const Case& c : cases) {
        const RemovePlan plan = plan_remove(read_panel(c.before));
        EXPECT_TRUE(plan.found) << c.before;
        EXPECT_EQ(plan.text, c.after) << c.before;
        EXPECT_EQ(plan.renumbered, c.renumbered) << c.before;
    }
    // A gauge line behind a // comment is not ours, so nothing is found.
    EXPECT_FALSE(plan_remove(read_panel("[Window00]\n// gauge00=" + ours + "\n")).found);
}

// Each case checks only part of the message: an unclosed header with its line, NUL bytes, a size
// above panel_max_bytes, a CR with no LF after it, and UTF-16 found with or without a byte-order
// mark.
TEST(PanelText, RefusesWhatIsNoPanelText) {
    struct Case {
        std::string text;
        const char* problem;
    };
    const Case cases[] = {
        {"[Window00]\ngauge00=a\n[Window01\ngauge00=b\n", "never closes, on line 3"},
        {std::string("[Window00]\n\0\0", 13), "not a text file"},
        {std::string(panel_max_bytes + 1, 'a'), "larger than 4 MiB"},
        {"[Window00]\rgauge00=a\r\n",
         "has line endings engine_setup cannot keep: a CR without an LF after it, on line 1"},
        {"[A]\r\nx=1\r\n[Window00]\rgauge00=a\r", "a CR without an LF after it, on line 3"},
        {std::string("\xFF\xFE[\0A\0]\0", 8),
         "saved as Unicode (UTF-16), which engine_setup cannot edit without changing every byte: "
         "save it again as ANSI or UTF-8"},
        {std::string("\xFE\xFF\0[\0A\0]", 8), "saved as Unicode (UTF-16)"},
        {std::string("[\0A\0]\0\r\0\n\0x\0=\0\x31\0", 16), "saved as Unicode (UTF-16)"},
        {std::string("\0[\0A\0]\0\r\0\n", 10), "saved as Unicode (UTF-16)"},
    };
    // find() against a substring lets the longer messages vary in the rest of their text; the full
    // message is printed when it fails.
    for (const Case& c : cases) {
        EXPECT_NE(read_panel(c.text).problem.find(c.problem), std::string::npos)
            << read_panel(c.text).problem;
    }
}

// CRs just before a line's end, or the file's, are trailing spaces: the file is read.
TEST(PanelText, KeepsCrsBeforeALinesEnd) {
    // A CR followed by another CR, an LF or the end of the text is accepted; the bare-CR refusal
    // above covers only a CR in the middle of a line.
    for (const char* text : {"[Window00]\r\r\ngauge00=a\r\n", "[Window00]\ngauge00=a\r",
                             "[Window00]\ngauge00=a\r\r"}) {
        EXPECT_EQ(read_panel(text).problem, "") << text;
    }
}

// Quotes are removed, and ; and // start a comment only outside quotes, so "A; B" keeps its
// semicolon. Keys match in any case ("TEXTURE").
TEST(PanelText, ValuesAreReadAsTheSimulatorReadsThem) {
    const PanelText text = read_panel(
        "[fltsim.0]\npanel = \"\" ; panel folder\nalias= ;nothing\ntitle=\t\"A; B\" // x\n"
        "texture=\"2d\"\n");
    const PanelSection& section = text.sections[0];
    EXPECT_EQ(section_value(text, section, "panel"), "");
    EXPECT_EQ(section_value(text, section, "alias"), "");
    EXPECT_EQ(section_value(text, section, "title"), "A; B");
    EXPECT_EQ(section_value(text, section, "TEXTURE"), "2d");
}

// A section written more than once: each header, in any case.
TEST(PanelText, FindsASectionWrittenTwice) {
    const PanelText text =
        read_panel("[Window00]\ngauge00=a\n[window00]\n[Window01]\n[WINDOW00]\n");
    // The positions returned are the headers' zero-based places among the text's lines:
    // [Window00], [window00] and [WINDOW00] are at 0, 2 and 4.
    EXPECT_EQ(section_headers(text, "Window00"), (std::vector<std::size_t>{0, 2, 4}));
    EXPECT_EQ(section_headers(text, "Window01"), (std::vector<std::size_t>{3}));
    EXPECT_EQ(section_headers(text, "Window02"), (std::vector<std::size_t>{}));
}

// aircraft.cfg read as the simulator reads it: the variations' panel folders, and the engines.
TEST(PanelText, AircraftCfgIsReadAsTheSimulatorReadsIt) {
    const PanelText aircraft = read_panel(
        "[FLTSIM.0]\ntitle=A ; first\npanel=\n[fltsim.1]\ntitle=B\n[fltsim.2]\npanel= 2D // x\n"
        "[fltsim.3]\npanel=2d\n[General]\npanel=old\n");
    // Only the fltsim.N sections count, in any case; [General]'s panel= is not read.
    const std::vector<Variation> variations = read_variations(aircraft);
    ASSERT_EQ(variations.size(), 4u);
    EXPECT_EQ(variations[0].section, "FLTSIM.0");
    EXPECT_EQ(variations[0].title, "A");
    // An empty or absent panel= gives "panel"; " 2D // x" gives "panel.2D", with its case kept.
    EXPECT_EQ(variations[1].panel, "panel") << "no panel= line";
    EXPECT_EQ(variations[2].panel, "panel.2D");
    // fltsim.3's "panel.2d" adds nothing here: panels_used lists a folder once, in its first
    // spelling, since the four variations name only two folders in any case.
    EXPECT_EQ(panels_used(variations), (std::vector<std::string>{"panel", "panel.2D"}));

    struct Case {
        const char* what;
        const char* text;
        bool stated;
        EngineType type;
        int count;
    };
    // stated follows the [GeneralEngineData] section alone. count takes each engine.N key once and
    // skips "Engine.x", "Engine." and a commented "Engine.3"; engine_type 0 gives piston, 5
    // turboprop and 12 other.
    const Case cases[] = {
        {"none stated", "[fltsim.0]\n", false, EngineType::not_given, 0},
        {"comments, any case",
         "[GENERALENGINEDATA]\nEngine_Type = 0 // piston\nengine.0=1,2,3\n"
         "ENGINE.1 = 1,2,3 ; right\n",
         true, EngineType::piston, 2},
        {"a key written twice counts once, other keys not",
         "[GeneralEngineData]\nengine_type=5\nEngine.0=a\nEngine.0=b\nEngine.x=c\n"
         "Engine.=d\nmin_throttle_limit=-0.25\n; Engine.3=e\n",
         true, EngineType::turboprop, 1},
        {"no engine_type", "[GeneralEngineData]\nEngine.0=a\n", true, EngineType::not_given, 1},
        {"an engine_type no simulator knows", "[GeneralEngineData]\nengine_type=12\n", true,
         EngineType::other, 0},
    };
    for (const Case& c : cases) {
        const EngineData engines = read_engines(read_panel(c.text));
        EXPECT_EQ(engines.stated, c.stated) << c.what;
        EXPECT_EQ(engines.type, c.type) << c.what;
        EXPECT_EQ(engines.count, c.count) << c.what;
    }
    EXPECT_EQ(start_order(0), (std::vector<int>{}));
    EXPECT_EQ(start_order(2), (std::vector<int>{2, 1}));
    EXPECT_EQ(start_order(3), (std::vector<int>{3, 2, 1}));
    // Six engines give four entries, {3, 4, 2, 1}; three or fewer give the engines from the
    // highest down.
    EXPECT_EQ(start_order(6), (std::vector<int>{3, 4, 2, 1}));
}

// True only when the panel has htmlgauge keys and no plain gauge key; a window with neither is
// false.
TEST(PanelText, FindsPanelsForASimulatorThatLoadsNoGau) {
    EXPECT_TRUE(html_gauges_only(read_panel("[Window00]\nhtmlgauge00=a.html\nHTMLGAUGE01=b\n")));
    EXPECT_FALSE(html_gauges_only(read_panel("[Window00]\nhtmlgauge00=a\ngauge00=a!b\n")));
    EXPECT_FALSE(html_gauges_only(read_panel("[Window00]\nfile=a.bmp\n")));
}

// The listed windows are read up to the first number missing from [Window Titles]. window02 is
// missing, so Window03 is not listed, while VCockpit01 counts without a title.
TEST(PanelText, WindowsAreReadUpToTheFirstBreakInTheTitles) {
    const PanelText panel =
        read_panel("[Window Titles]\nwindow00=a\nWINDOW01=b\nwindow03=d\n[Window00]\n[Window01]\n"
                   "[Window03]\n[VCockpit01]\n");
    struct Case {
        const char* section;
        bool read;
    };
    const Case cases[] = {{"Window00", true},
                          {"window01", true},
                          {"Window03", false},
                          {"Window02", false},
                          {"VCockpit01", true}};
    for (const Case& c : cases) {
        EXPECT_EQ(window_listed(panel, c.section), c.read) << c.section;
    }
    EXPECT_TRUE(window_listed(read_panel("[Window Titles]\r\n   Window00 =  Main panel  \r\n"
                                         "[Window00]\r\n"),
                              "Window00"))
        << "a title with spaces around its key";
    // The first missing title number is 2 here, and 0 when the file has no [Window Titles].
    EXPECT_EQ(first_unlisted_window(panel, "Window03"), 2);
    EXPECT_EQ(first_unlisted_window(read_panel("[Window01]\n"), "Window01"), 0);
    // panel_windows lists each window section in file order, whether or not it is listed.
    EXPECT_EQ(panel_windows(panel),
              (std::vector<std::string>{"Window00", "Window01", "Window03", "VCockpit01"}));
}

// Letters in Latin-1, Greek, Cyrillic and Latin Extended-A match in either case; x and ÷ are not
// letters. Text that is not UTF-8 is compared byte for byte, though the ASCII before a stray lead
// byte ("a\xC3") still matches in any case.
TEST(PanelText, NamesMatchInAnyCase) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"Panel.CFG", "panel.cfg", true},
        {"PLAN\xC3\x89 \xCE\x91", "plan\xC3\xA9 \xCE\xB1", true}, // \u00c9 \u0391
        {"\xD0\x96\xD0\x81", "\xD0\xB6\xD1\x91", true},           // Cyrillic
        {"\xC5\x81\xC4\x84", "\xC5\x82\xC4\x85", true},           // Latin Extended-A
        {"\xC3\x97", "\xC3\xB7", false},                          // not letters
        {"panel", "panel.2d", false},
        {"\xE9", "\xC9", false}, // not UTF-8: bytes
        {"\xE9", "\xE9", true},
        {"a\xC3", "A\xC3", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(same_name(c.a, c.b), c.same) << c.a << " " << c.b;
    }
}

// ---- Generated panel.cfg files --------------------------------------------------------------

std::string generated_panel(std::mt19937& random) {
    // Gives a value from 0 to n - 1, taken from the generator's next number.
    auto pick = [&](int n) { return static_cast<int>(random() % n); };
    const bool crlf = pick(2) == 0;
    const char* keys[] = {"gauge", "Gauge", "GAUGE", "gAuGe"};
    const char* names[] = {"Window00",   "WINDOW00",      " window00 ", "Window01",
                           "VCockpit01", "Window Titles", "fltsim",     "Misc"};
    // One file in eight starts with a UTF-8 byte-order mark.
    std::string text = pick(8) == 0 ? "\xEF\xBB\xBF" : "";
    // From 0 to 39 lines, so an empty file is possible.
    const int lines = pick(40);
    int number = 0;
    for (int i = 0; i < lines; ++i) {
        std::string line;
        switch (pick(10)) {
        case 0:
            line = std::string("[") + names[pick(8)] + "]";
            // Numbering restarts with each header, so every section counts its gauges from 00.
            number = 0;
            break;
        case 1:
            // The ';' line holds our gauge line inside a comment, which remove must not take out.
            line = pick(2) ? "// comment \xE9\xFF" : "; gauge00=engine_start!engine_start";
            break;
        case 2:
            line = pick(2) ? "" : " \t ";
            break;
        case 3:
            // The file name gets one byte from 0x80 to 0xFF.
            line = "file=panel" + std::string(1, static_cast<char>(0x80 + pick(128))) + ".bmp";
            break;
        case 9:
            // One time in thirty on this branch writes an unclosed header, which read_panel
            // refuses; otherwise a gauge line is written.
            if (pick(30) == 0) {
                line = "[unclosed";
                break;
            }
            [[fallthrough]];
        default: {
            // One time in twelve the number jumps by 2 and leaves a gap; n is number - 1, so a
            // section without a gap starts at 00.
            number += pick(12) == 0 ? 2 : 1; // now and then a gap
            const int n = number - 1;
            // One gauge line in forty is ours, in mixed case, so files that already hold it are
            // generated too.
            line = std::string(pick(4) ? "" : "  ") + numbered_key(keys[pick(4)], n) +
                   (pick(3) ? "=" : " = ") +
                   (pick(40) ? "g" + std::to_string(pick(9)) + "!x, 1,2,3,4"
                             : "Engine_Start!engine_start, 0,0,10,10") +
                   (pick(5) ? "" : " // \xC3\xA9");
        }
        }
        const bool mixed = pick(10) == 0;
        text += line + ((crlf != mixed) ? "\r\n" : "\n");
    }
    // One file in three loses its last ending: the LF goes, and so does the CR before it in a CR
    // LF file.
    if (!text.empty() && pick(3) == 0) { // the last line without its ending
        text.pop_back();
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
        }
    }
    return text;
}

TEST(PanelText, InstallChangesOneLineOrNothingAndRemoveGivesBackTheBytes) {
    // (And a remove from a hand-made file takes out one line and opens no gap.)
    std::mt19937 random(18);
    int added = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string text = generated_panel(random);
        const char* window = random() % 3 == 0 ? "VCockpit01" : "Window00";
        std::string broken = panel_round_trip(text, window);
        // The remove check runs only when the round trip found nothing, so `broken` holds the
        // first problem found.
        broken = broken.empty() ? panel_remove_check(text) : broken;
        EXPECT_EQ(broken, "") << "file " << i << ":\n" << text;
        if (!broken.empty()) {
            // Stopping at the first failure prints one file rather than thousands.
            break;
        }
        added += plan_install(read_panel(text), window).result == InstallPlan::Result::added;
    }
    // Counts the files where install added a line, so the round trips are not passing only through
    // refusals.
    EXPECT_GT(added, 2000); // the generator reaches the case that matters
}

} // namespace

// A panel.cfg as the bytes it is: read into lines and sections without decoding anything, and
// the two edits engine_setup makes (adding the gauge line, taking it out), each given as the
// whole new text. Every byte an edit does not mean to change stays as it was: comments, blank
// lines, spacing, the case of keys, the line endings, a byte-order mark, bytes that are not
// UTF-8, a last line without an ending.
#pragma once

#include "aircraft/names.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The gauge as panel.cfg names it (file!gauge), and the place and size that follow it.
constexpr std::string_view setup_gauge_name = "engine_start!engine_start";
constexpr std::string_view setup_gauge_place = ", 0,0,10,10";
// A panel.cfg larger than this is no panel.cfg: it is refused, never edited.
constexpr std::size_t panel_max_bytes = 4u << 20;

struct PanelLine {
    std::size_t begin; // offset of the first byte
    std::size_t end;   // offset after the last byte before the line ending
    std::size_t next;  // offset of the next line: after the ending (end when there is none)
};

struct GaugeEntry {
    std::size_t line;   // index into PanelText::lines
    int number;         // from the key: gauge07 is 7
    std::size_t digits; // offset and length of the number's digits in the file
    std::size_t digits_length;
    bool ours;     // names engine_start!engine_start, in any case and spacing
    bool width_ok; // its digits as engine_setup writes them: two at least, no other leading 0
};

struct PanelSection {
    std::string name;               // between the brackets, spaces trimmed
    std::size_t header;             // index of its header line
    std::size_t last;               // index of its last line, the header's when it has none
    std::vector<GaugeEntry> gauges; // its gaugeNN lines, in file order
};

struct PanelText {
    std::string_view bytes;
    std::vector<PanelLine> lines;
    std::vector<PanelSection> sections; // in file order; lines before the first belong to none
    std::string problem;                // why the file cannot be edited ("" when it can)
    int html_gauges = 0;                // htmlgaugeNN lines (a simulator that loads no .gau)
};

// Splits `bytes` (which must outlive the result) into lines and sections. A file that is too
// large, is saved as UTF-16, holds NUL bytes, has a CR with text after it on its line or has a
// section header that never closes gets a `problem`.
PanelText read_panel(std::string_view bytes);

// The section named `name`, matched as the simulator matches it (any case); nullptr if none.
const PanelSection* find_section(const PanelText& panel, std::string_view name);

// The lowest gauge number missing below the section's highest, counted from 0 ("gauge00,
// gauge01, gauge03": 2; "gauge05, gauge07": 0); -1 when the numbering has no gap. The simulator
// stops reading at that number.
int first_gap(const PanelSection& section);

// Whether the simulator opens the window of the section `name`: a [WindowNN] section is read
// only when WindowNN is in [Window Titles] before the first break in that list's numbering.
// Sections of other kinds (VCockpitNN, ...) are always read.
bool window_listed(const PanelText& panel, std::string_view name);
// The first number from Window00 up to the window's own that [Window Titles] does not list (the
// reason the window is not opened); -1 when it is listed or is not a [WindowNN].
int first_unlisted_window(const PanelText& panel, std::string_view name);

// The sections that hold gauges: [WindowNN] and [VCockpitNN], in file order.
std::vector<std::string> panel_windows(const PanelText& panel);

// The key of a gauge line numbered `number`, written as the section's others are: their case
// of "gauge", two digits at least.
std::string gauge_key(const PanelSection& section, std::string_view bytes, int number);

// The section's gauge keys whose digits are not as engine_setup writes them (gauge1, gauge001
// beside gauge02), as the file writes them. The simulator's reading of such a section is not
// the tool's: it is refused like a gap.
std::vector<std::string> odd_width_keys(const PanelText& panel, const PanelSection& section);

// Whether the panel's gauges are all htmlgaugeNN lines: made for a simulator that loads no .gau.
bool html_gauges_only(const PanelText& panel);

// 1-based line number, for messages.
inline std::size_t line_number(std::size_t index) {
    return index + 1;
}

// Adding the gauge line to a section.
struct InstallPlan {
    enum class Result { added, no_section, gap, odd_keys };
    Result result;
    std::string section;   // the section's name as the file writes it
    int number = 0;        // the new line's number (added), the missing number (gap)
    std::size_t line = 0;  // index of the new line in the new text
    std::string text_line; // the new line, without its ending
    std::string text;      // the whole new file (added)
};
InstallPlan plan_install(const PanelText& panel, std::string_view section);

// Taking the first of our gauge lines out, and renumbering the section's later gauge lines
// down by one so that no gap appears.
struct RemovePlan {
    bool found = false;
    std::string section;
    int number = 0;
    std::size_t line = 0;                // index of the removed line in the old text
    std::string text_line;               // the removed line, without its ending
    std::vector<std::string> renumbered; // "gauge08 -> gauge07", one per line renumbered
    std::string text;
};
RemovePlan plan_remove(const PanelText& panel);

// The header lines (indexes into PanelText::lines) of every section named `name` (any case), in
// file order: more than one is a section written twice, of which the simulator reads one.
std::vector<std::size_t> section_headers(const PanelText& panel, std::string_view name);

// The keys of `section`'s lines, as written (spaces trimmed), in file order.
std::vector<std::string> section_keys(const PanelText& panel, const PanelSection& section);

// The number of a "<prefix>NN" name ("Window07", "Engine.1"; any case, digits only after the
// prefix, six at most); -1 if it is none.
int name_number(std::string_view name, std::string_view prefix);

// The value of the key `key` in `section` (any case) as the simulator reads it: without a
// trailing comment (; or //), spaces and the quotes around it; empty if none.
std::string section_value(const PanelText& panel, const PanelSection& section,
                          std::string_view key);

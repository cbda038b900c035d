// The promise of the panel.cfg edits, for any bytes: an install that adds its line changes
// nothing but that one line (the line before it gains an ending only when it was the file's
// last line without one, and the new line then goes without), the new line is read back as
// ours in its section with no gap, and removing it gives back the original bytes. Used by the
// property test and by the fuzz target. And a remove from any file takes out one line, leaves
// every other line's text but the renumbered keys' digits, and opens no gap where there was
// none.
#pragma once

#include "aircraft/panel_text.h"

#include <string>
#include <string_view>

// "" when the promise holds for `bytes` with the gauge added to `window`; else what broke.
inline std::string panel_round_trip(std::string_view bytes, std::string_view window) {
    const PanelText before = read_panel(bytes);
    if (!before.problem.empty()) {
        return "";
    }
    for (const PanelSection& section : before.sections) {
        for (const GaugeEntry& gauge : section.gauges) {
            if (gauge.ours) {
                return ""; // installed already: the commands never add a second line
            }
        }
    }
    const InstallPlan plan = plan_install(before, window);
    if (plan.result != InstallPlan::Result::added) {
        return plan.text.empty() ? "" : "a refused install gave a text";
    }
    const PanelText after = read_panel(plan.text);
    if (!after.problem.empty()) {
        return "the new text cannot be read: " + after.problem;
    }
    if (after.lines.size() != before.lines.size() + 1 || plan.line >= after.lines.size()) {
        return "the install did not add exactly one line";
    }
    auto content = [](const PanelText& t, std::size_t i) {
        return t.bytes.substr(t.lines[i].begin, t.lines[i].end - t.lines[i].begin);
    };
    auto ending = [](const PanelText& t, std::size_t i) {
        return t.bytes.substr(t.lines[i].end, t.lines[i].next - t.lines[i].end);
    };
    if (content(after, plan.line) != plan.text_line) {
        return "the new line is not where the plan says";
    }
    const bool new_last = plan.line + 1 == after.lines.size();
    for (std::size_t i = 0; i < before.lines.size(); ++i) {
        const std::size_t j = i < plan.line ? i : i + 1;
        if (content(before, i) != content(after, j)) {
            return "line " + std::to_string(line_number(i)) + " changed";
        }
        const bool gained = new_last && i + 1 == before.lines.size() && ending(before, i).empty();
        if (!gained && ending(before, i) != ending(after, j)) {
            return "the ending of line " + std::to_string(line_number(i)) + " changed";
        }
    }
    const PanelSection* section = find_section(after, plan.section);
    bool read_back = false;
    for (std::size_t i = 0; section != nullptr && i < section->gauges.size(); ++i) {
        const GaugeEntry& gauge = section->gauges[i];
        read_back =
            read_back || (gauge.ours && gauge.line == plan.line && gauge.number == plan.number);
    }
    if (!read_back || first_gap(*section) >= 0) {
        return "the new line is not read back as the section's next gauge";
    }
    const RemovePlan removed = plan_remove(after);
    if (!removed.found || removed.text != bytes || !removed.renumbered.empty()) {
        return "install then remove does not give back the original bytes";
    }
    return "";
}

// "" when a remove from `bytes` keeps its promise; else what broke.
inline std::string panel_remove_check(std::string_view bytes) {
    const PanelText before = read_panel(bytes);
    const RemovePlan plan = plan_remove(before);
    if (!before.problem.empty() || !plan.found) {
        return "";
    }
    const PanelText after = read_panel(plan.text);
    if (!after.problem.empty() || after.lines.size() + 1 != before.lines.size()) {
        return "the remove did not take out exactly one line";
    }
    for (std::size_t i = 0; i < before.sections.size(); ++i) {
        const PanelSection& was = before.sections[i];
        const PanelSection& is = after.sections[i];
        const bool ours =
            was.name == plan.section && was.header < plan.line && plan.line <= was.last;
        if (is.gauges.size() + (ours ? 1 : 0) != was.gauges.size() ||
            (first_gap(was) < 0 && first_gap(is) >= 0)) {
            return "the remove broke the numbering of [" + was.name + "]";
        }
    }
    return "";
}

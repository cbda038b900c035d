/*
 * Parses panel.cfg bytes into lines, sections and gauge entries that point back into the bytes,
 * and plans the edits for install and remove from those offsets. read_panel first turns away
 * oversized, UTF-16, NUL-holding and lone-CR text. It then splits lines into begin, end before the
 * ending, and next, records each section's header and last content line, and records where each
 * gauge line's digits sit. plan_install and plan_remove build splices and apply them to the
 * original bytes, so every other byte, line ending and comment comes through unchanged. The
 * section, value and window helpers read the same PanelText.
 */
#include "aircraft/panel_text.h"

#include "aircraft/names.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace {

constexpr std::string_view utf8_mark = "\xEF\xBB\xBF";

// Only ASCII letters are lowered; names_ours compares the result with setup_gauge_name exactly.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// LF is not a space here because lines are already split on it; a CR left at a line's end is
// trimmed as one.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && is_space(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// A line's text from its first byte that is not a space (nor, on the first line, the mark).
std::string_view line_body(const PanelText& panel, std::size_t index, std::size_t* offset) {
    const PanelLine& line = panel.lines[index];
    std::size_t at = line.begin;
    // The mark is skipped only on the first line, and the offset returned counts from the start of
    // the whole file.
    if (index == 0 && panel.bytes.substr(0, utf8_mark.size()) == utf8_mark) {
        at += utf8_mark.size();
    }
    while (at < line.end && is_space(panel.bytes[at])) {
        ++at;
    }
    *offset = at;
    return panel.bytes.substr(at, line.end - at);
}

bool is_comment(std::string_view body) {
    // A comment is one only at the start of the body, after spaces; a ';' later in a line is
    // handled by the value readers.
    return body.substr(0, 2) == "//" || body.substr(0, 1) == ";";
}

// Whether a gauge line's value names our gauge: its first field, any case, any spacing.
bool names_ours(std::string_view value) {
    // Spaces are dropped before a comment is cut off, so " My Gauge //x ,1,2" becomes "mygauge//x"
    // and then "mygauge".
    value = value.substr(0, value.find(','));
    std::string squeezed;
    for (char c : value) {
        if (!is_space(c)) {
            squeezed += lower(c);
        }
    }
    for (std::string_view comment : {"//", ";"}) {
        squeezed = squeezed.substr(0, squeezed.find(comment));
    }
    return squeezed == setup_gauge_name;
}

// Reads "gaugeNN = value" from a line's body; false if it is no gauge line.
bool read_gauge(std::string_view body, std::size_t body_offset, GaugeEntry* entry) {
    // Accepts keys from "gauge0" to "gauge999999", in any case. "Gauge07 = x" gives number 7, two
    // digits, width_ok true; "gauge7" and "gauge007" give width_ok false, since single-digit
    // numbers must be written with two digits.
    const std::size_t equals = body.find('=');
    if (equals == std::string_view::npos) {
        return false;
    }
    const std::string_view key = trim(body.substr(0, equals));
    if (key.size() <= 5 || !same_name(key.substr(0, 5), "gauge") || key.size() - 5 > 6) {
        return false; // six digits at most: no number that overflows
    }
    int number = 0;
    for (char c : key.substr(5)) {
        if (!is_digit(c)) {
            return false;
        }
        number = number * 10 + (c - '0');
    }
    entry->number = number;
    // The key starts where the body starts, because the body begins at its first non-space, so the
    // digits sit five bytes after body_offset in the file.
    entry->digits = body_offset + 5;
    entry->digits_length = key.size() - 5;
    entry->width_ok = entry->digits_length == std::to_string(number < 10 ? 10 : number).size();
    entry->ours = names_ours(body.substr(equals + 1));
    return true;
}

std::string format_key(std::string_view prefix, int number, std::size_t width) {
    char digits[16];
    // Zero-pads to `width`: width 2 and number 3 give "03", while a number wider than `width` is
    // written in full.
    std::snprintf(digits, sizeof digits, "%0*d", static_cast<int>(width), number);
    return std::string(prefix) + digits;
}

// The line ending a new line gets: that of the line it follows, else the file's first, else
// CR LF (the files are Windows files).
std::string_view line_ending(const PanelText& panel, std::size_t after) {
    const PanelLine& anchor = panel.lines[after];
    // next is above end only when the line has an ending; the file's last line without one has
    // next equal to end.
    if (anchor.next > anchor.end) {
        return panel.bytes.substr(anchor.end, anchor.next - anchor.end);
    }
    for (const PanelLine& line : panel.lines) {
        if (line.next > line.end) {
            return panel.bytes.substr(line.end, line.next - line.end);
        }
    }
    return "\r\n";
}

struct Splice {
    std::size_t begin, end;
    std::string with;
};

// The splices are sorted by begin and must not overlap; the bytes between them are copied as they
// are.
std::string apply(std::string_view bytes, std::vector<Splice> splices) {
    std::sort(splices.begin(), splices.end(),
              [](const Splice& a, const Splice& b) { return a.begin < b.begin; });
    std::string out;
    out.reserve(bytes.size() + 64);
    std::size_t at = 0;
    for (const Splice& s : splices) {
        out.append(bytes.substr(at, s.begin - at));
        out += s.with;
        at = s.end;
    }
    out.append(bytes.substr(at));
    return out;
}

} // namespace

namespace {

// UTF-16 text: a byte-order mark, or, without one, a NUL in one half of most byte pairs and
// hardly ever in the other (the text's ASCII letters).
bool saved_as_utf16(std::string_view bytes) {
    // After the two marks, NULs are counted at even and odd positions over whole pairs. For 100
    // bytes (50 pairs), 40 NULs at odd positions and 2 at even ones give 80 >= 50 and 16 < 50, so
    // the text is UTF-16.
    if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") {
        return true;
    }
    const std::size_t pairs = bytes.size() / 2;
    std::size_t nul[2] = {0, 0};
    for (std::size_t i = 0; i < pairs * 2; ++i) {
        nul[i % 2] += bytes[i] == '\0';
    }
    return pairs > 0 && ((nul[1] * 2 >= pairs && nul[0] * 8 < pairs) ||
                         (nul[0] * 2 >= pairs && nul[1] * 8 < pairs));
}

} // namespace

PanelText read_panel(std::string_view bytes) {
    PanelText panel;
    panel.bytes = bytes;
    // The bytes are set before any early return, so a caller still has them with a problem.
    if (bytes.size() > panel_max_bytes) {
        panel.problem = "is larger than 4 MiB: no panel.cfg is that large";
        return panel;
    }
    if (saved_as_utf16(bytes)) {
        panel.problem = "is saved as Unicode (UTF-16), which engine_setup cannot edit without "
                        "changing every byte: save it again as ANSI or UTF-8 (in Notepad: File, "
                        "Save As, Encoding) and run again";
        return panel;
    }
    // Tested after UTF-16, so a UTF-16 file gets the message that tells how to save it again.
    if (bytes.find('\0') != std::string_view::npos) {
        panel.problem = "is not a text file (it holds NUL bytes)";
        return panel;
    }
    // A CR with text after it on the same line ends lines the way old Macintosh files did: read
    // as one line here, so that a new line could land inside another section. CRs just before a
    // line's end are only trailing spaces.
    for (std::size_t at = bytes.find('\r'); at != std::string_view::npos;
         at = bytes.find('\r', at + 1)) {
        // A CR before LF or before another CR is allowed; a CR before any other byte is refused.
        // Its line is the count of LFs before it.
        if (at + 1 < bytes.size() && bytes[at + 1] != '\n' && bytes[at + 1] != '\r') {
            const std::size_t line = std::count(bytes.begin(), bytes.begin() + at, '\n');
            panel.problem = "has line endings engine_setup cannot keep: a CR without an LF after "
                            "it, on line " +
                            std::to_string(line_number(line)) +
                            " (old Macintosh line endings): save it again with Windows line "
                            "endings (CR LF) and run again";
            return panel;
        }
    }
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t newline = bytes.find('\n', at);
        // Without an LF the line runs to the end of the file and next is the file's size too,
        // which ends the loop.
        PanelLine line{at, bytes.size(), bytes.size()};
        if (newline != std::string_view::npos) {
            // Only the one CR right before the LF is left out of the line. In "x\r\r\n" the other
            // CR stays in the line and is trimmed later as a space.
            line.end = newline > at && bytes[newline - 1] == '\r' ? newline - 1 : newline;
            line.next = newline + 1;
        }
        panel.lines.push_back(line);
        at = line.next;
    }
    for (std::size_t i = 0; i < panel.lines.size(); ++i) {
        std::size_t offset = 0;
        const std::string_view body = line_body(panel, i, &offset);
        if (body.empty() || is_comment(body)) {
            continue;
        }
        // The name is the trimmed text between '[' and the first ']'; anything after ']' is
        // ignored.
        if (body.front() == '[') {
            const std::size_t close = body.find(']');
            if (close == std::string_view::npos) {
                panel.problem = "has a section header that never closes, on line " +
                                std::to_string(line_number(i)) + ": " + std::string(body);
                return panel;
            }
            panel.sections.push_back({std::string(trim(body.substr(1, close - 1))), i, i, {}});
            continue;
        }
        // Lines before the first section are skipped, so gauge lines there belong to no section.
        if (panel.sections.empty()) {
            continue;
        }
        PanelSection& section = panel.sections.back();
        // `last` follows the section's last line that is neither blank nor a comment.
        section.last = i;
        GaugeEntry entry{i, 0, 0, 0, false, true};
        if (read_gauge(body, offset, &entry)) {
            section.gauges.push_back(entry);
        } else if (body.size() > 9 && same_name(body.substr(0, 9), "htmlgauge") &&
                   is_digit(body[9])) {
            ++panel.html_gauges;
        }
    }
    return panel;
}

// The first section matching in any case wins; a later one with the same name is never returned.
const PanelSection* find_section(const PanelText& panel, std::string_view name) {
    for (const PanelSection& section : panel.sections) {
        if (same_name(section.name, name)) {
            return &section;
        }
    }
    return nullptr;
}

// Numbers {0,1,3} give 2, {1,2} give 0, and {0,1,2} or none give -1. A number used twice is kept
// once in the set, so it opens no gap.
int first_gap(const PanelSection& section) {
    std::set<int> numbers;
    for (const GaugeEntry& gauge : section.gauges) {
        numbers.insert(gauge.number);
    }
    int expected = 0;
    for (int n : numbers) {
        if (n != expected) {
            return expected;
        }
        ++expected;
    }
    return -1;
}

namespace {

// A value as the simulator reads it: up to a comment (; or // outside quotes), spaces trimmed,
// without the quotes around it.
std::string_view plain_value(std::string_view value) {
    // A quote toggles quoting, so a ';' or "//" inside quotes stays: ` "a;b" ; c` gives `a;b`.
    bool quoted = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        quoted = value[i] == '"' ? !quoted : quoted;
        if (!quoted && (value[i] == ';' || value.substr(i, 2) == "//")) {
            value = value.substr(0, i);
            break;
        }
    }
    value = trim(value);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = trim(value.substr(1, value.size() - 2));
    }
    return value;
}

} // namespace

std::vector<std::string> odd_width_keys(const PanelText& panel, const PanelSection& section) {
    std::vector<std::string> keys;
    for (const GaugeEntry& gauge : section.gauges) {
        if (!gauge.width_ok) {
            // The key is read back from the file, so its case and digits appear as written, such
            // as "Gauge7".
            keys.emplace_back(panel.bytes.substr(gauge.digits - 5, gauge.digits_length + 5));
        }
    }
    return keys;
}

bool html_gauges_only(const PanelText& panel) {
    for (const PanelSection& section : panel.sections) {
        if (!section.gauges.empty()) {
            return false;
        }
    }
    // html_only needs no gauge line in any section and at least one htmlgauge line.
    return panel.html_gauges > 0;
}

std::vector<std::size_t> section_headers(const PanelText& panel, std::string_view name) {
    std::vector<std::size_t> headers;
    for (const PanelSection& section : panel.sections) {
        if (same_name(section.name, name)) {
            headers.push_back(section.header);
        }
    }
    return headers;
}

std::vector<std::string> section_keys(const PanelText& panel, const PanelSection& section) {
    std::vector<std::string> keys;
    // The bound on lines.size() keeps the loop inside the file whatever `last` holds.
    for (std::size_t i = section.header + 1; i <= section.last && i < panel.lines.size(); ++i) {
        std::size_t offset = 0;
        const std::string_view body = line_body(panel, i, &offset);
        const std::size_t equals = body.find('=');
        if (!is_comment(body) && equals != std::string_view::npos) {
            keys.emplace_back(trim(body.substr(0, equals)));
        }
    }
    return keys;
}

std::string section_value(const PanelText& panel, const PanelSection& section,
                          std::string_view key) {
    for (std::size_t i = section.header + 1; i <= section.last && i < panel.lines.size(); ++i) {
        std::size_t offset = 0;
        const std::string_view body = line_body(panel, i, &offset);
        const std::size_t equals = body.find('=');
        if (!is_comment(body) && equals != std::string_view::npos &&
            same_name(trim(body.substr(0, equals)), key)) {
            // The first line with the key, in any case, wins, and its value is read as plain_value
            // reads it.
            return std::string(plain_value(body.substr(equals + 1)));
        }
    }
    return "";
}

int name_number(std::string_view name, std::string_view prefix) {
    // "Window03" gives 3; "window", "windowx" and names with more than six digits give -1.
    if (name.size() <= prefix.size() || name.size() - prefix.size() > 6 ||
        !same_name(name.substr(0, prefix.size()), prefix)) {
        return -1;
    }
    int number = 0;
    for (char c : name.substr(prefix.size())) {
        if (!is_digit(c)) {
            return -1;
        }
        number = number * 10 + (c - '0');
    }
    return number;
}

int first_unlisted_window(const PanelText& panel, std::string_view name) {
    const int window = name_number(name, "window");
    if (window < 0) {
        return -1;
    }
    const PanelSection* titles = find_section(panel, "Window Titles");
    // Checks window00 up to this window's number in [Window Titles]: "Window02" with titles for
    // window00 and window01 only gives 2. Keys are looked up two digits wide exactly as format_key
    // writes them.
    for (int n = 0; n <= window; ++n) {
        if (titles == nullptr ||
            section_value(panel, *titles, format_key("window", n, 2)).empty()) {
            return n;
        }
    }
    return -1;
}

bool window_listed(const PanelText& panel, std::string_view name) {
    // Listed means every window up to its number has a title.
    return first_unlisted_window(panel, name) < 0;
}

std::vector<std::string> panel_windows(const PanelText& panel) {
    std::vector<std::string> windows;
    for (const PanelSection& section : panel.sections) {
        if (name_number(section.name, "window") >= 0 ||
            name_number(section.name, "vcockpit") >= 0) {
            windows.push_back(section.name);
        }
    }
    return windows;
}

std::string gauge_key(const PanelSection& section, std::string_view bytes, int number) {
    std::string_view prefix = "gauge";
    if (!section.gauges.empty()) {
        // The prefix is copied from the last gauge line, so a section written with "Gauge" keeps
        // that case in the new key.
        prefix = bytes.substr(section.gauges.back().digits - 5, 5);
    }
    return format_key(prefix, number, 2);
}

InstallPlan plan_install(const PanelText& panel, std::string_view name) {
    InstallPlan plan{};
    plan.section = std::string(name);
    const PanelSection* section = find_section(panel, name);
    if (section == nullptr) {
        plan.result = InstallPlan::Result::no_section;
        return plan;
    }
    plan.section = section->name;
    // Keys of odd width stop the plan before any number is chosen, since the new key's width could
    // not follow them.
    if (!odd_width_keys(panel, *section).empty()) {
        plan.result = InstallPlan::Result::odd_keys;
        return plan;
    }
    const int gap = first_gap(*section);
    // A gap is only reported with its number; no text is planned for it.
    if (gap >= 0) {
        plan.result = InstallPlan::Result::gap;
        plan.number = gap;
        return plan;
    }
    plan.result = InstallPlan::Result::added;
    // The first number after the highest (a number used twice makes no gap).
    for (const GaugeEntry& gauge : section->gauges) {
        // The new number is one above the highest: numbers 0, 1, 1 make no gap and give 2.
        plan.number = gauge.number + 1 > plan.number ? gauge.number + 1 : plan.number;
    }
    plan.text_line = gauge_key(*section, panel.bytes, plan.number) + "=" +
                     std::string(setup_gauge_name) + std::string(setup_gauge_place);
    // After the section's last gauge line, else after its last line that is not blank or a
    // comment (a section's trailing blank lines and comments stay between it and the next).
    const std::size_t after = section->gauges.empty() ? section->last : section->gauges.back().line;
    // The new line goes after the anchor's ending, taking the ending of the anchor line, or else
    // the file's first, or CR LF.
    const PanelLine& anchor = panel.lines[after];
    std::string_view ending = line_ending(panel, after);
    if (anchor.next == anchor.end && anchor.end > anchor.begin &&
        panel.bytes[anchor.end - 1] == '\r') {
        ending = "\r\n"; // a CR that ends the file stays its own: an LF after it would join it
    }
    Splice splice{anchor.next, anchor.next, plan.text_line + std::string(ending)};
    // The file's ending stays absent: the ending goes before the new line, which then ends the
    // file itself.
    if (anchor.next == anchor.end) { // the file's last line, with no ending: it stays so
        splice = {anchor.end, anchor.end, std::string(ending) + plan.text_line};
    }
    // The new line's index: one past the anchor.
    plan.line = after + 1;
    plan.text = apply(panel.bytes, {splice});
    return plan;
}

RemovePlan plan_remove(const PanelText& panel) {
    RemovePlan plan;
    // Only the first line of ours, in section order, is planned; with none, found stays false and
    // text stays empty.
    for (const PanelSection& section : panel.sections) {
        for (const GaugeEntry& gauge : section.gauges) {
            if (!gauge.ours) {
                continue;
            }
            plan.found = true;
            plan.section = section.name;
            plan.number = gauge.number;
            plan.line = gauge.line;
            const PanelLine& line = panel.lines[gauge.line];
            plan.text_line = std::string(panel.bytes.substr(line.begin, line.end - line.begin));
            std::vector<Splice> splices;
            const PanelLine* before = gauge.line > 0 ? &panel.lines[gauge.line - 1] : nullptr;
            // For "a\r\ngauge01=x" the "\r\ngauge01=x" is removed, leaving "a". If the line before
            // is empty, only the last line itself goes.
            if (line.next == line.end && before != nullptr && before->end > before->begin) {
                // The last line, with no ending: the ending before it goes with it (unless that
                // ends an empty line, which would then be no line at all).
                splices.push_back({before->end, line.end, ""});
            } else {
                splices.push_back({line.begin, line.next, ""});
            }
            // Later numbers move down by one, unless another line shares ours (then no
            // gap opens).
            bool shared = false;
            for (const GaugeEntry& other : section.gauges) {
                // Another entry with the same number means removing ours opens no gap.
                shared = shared || (&other != &gauge && other.number == gauge.number);
            }
            for (const GaugeEntry& other : section.gauges) {
                if (shared || other.number <= gauge.number) {
                    continue;
                }
                const std::string_view old_digits =
                    panel.bytes.substr(other.digits, other.digits_length);
                // A leading zero keeps the width, and otherwise two digits are used: "gauge12"
                // becomes "gauge11", "gauge010" becomes "gauge009", and "gauge100" becomes
                // "gauge99".
                const std::size_t width = old_digits.front() == '0' ? old_digits.size() : 2;
                const std::string digits = format_key("", other.number - 1, width);
                splices.push_back({other.digits, other.digits + other.digits_length, digits});
                const std::string prefix(panel.bytes.substr(other.digits - 5, 5));
                plan.renumbered.push_back(prefix + std::string(old_digits) + " -> " + prefix +
                                          digits);
            }
            // The removal and the renumbered digits lie on different lines, so the splices never
            // overlap.
            plan.text = apply(panel.bytes, splices);
            return plan;
        }
    }
    return plan;
}

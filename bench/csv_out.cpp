/*
 * Renders a run's samples as CSV text. csv_style_for picks the decimal mark that goes with a
 * separator. steps_csv writes a header with five columns per engine plus EnergR, then one row for
 * each sample marked as a step. Times are shifted by command_time, so rows before the start
 * command come out negative. Both number helpers swap the '.' that std::to_chars writes for the
 * style's mark.
 */
#include "bench/csv_out.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "bench/scenario.h"

namespace {

// The shortest text that reads back as `v`; std::to_chars ignores the locale.
void number(std::string* out, double v, char decimal_mark) {
    char buf[32];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);
    // Shortest form may be exponent notation such as "1e-05", which has no '.' and passes through
    // unchanged.
    std::replace(buf, r.ptr, '.', decimal_mark);
    out->append(buf, r.ptr);
}

// Seconds to the millisecond, always three decimals, never "-0.000".
void milliseconds(std::string* out, double seconds, char decimal_mark) {
    double rounded = std::round(seconds * 1000) / 1000;
    // A small negative time such as -0.0004 s rounds to -0.0, which compares equal to 0; assigning
    // 0 clears the sign bit.
    if (rounded == 0) {
        rounded = 0; // no minus sign on a zero
    }
    char buf[32];
    const std::to_chars_result r =
        std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, 3);
    std::replace(buf, r.ptr, '.', decimal_mark);
    out->append(buf, r.ptr);
}

} // namespace

CsvStyle csv_style_for(char separator) {
    CsvStyle style;
    style.separator = separator;
    style.decimal_mark = separator == ';' ? ',' : '.';
    return style;
}

std::string steps_csv(const ScenarioOptions& o, const ScenarioResult& r, CsvStyle style) {
    const char sep = style.separator;
    const double command_at = command_time(o);
    std::string out = "seconds_since_command";
    // Engines are numbered from 1, the same n that indexes each sample's per-engine values below,
    // so header and rows line up.
    for (int n = 1; n <= o.engines; ++n) {
        const std::string e = "engine" + std::to_string(n) + "_";
        for (const char* column : {"speed", "phase", "stage", "fired", "running"}) {
            out += sep + e + column;
        }
    }
    out += sep;
    out += "EnergR\r\n";
    for (const Sample& s : r.samples) {
        // Samples that are not module steps get no row.
        if (!s.step) {
            continue;
        }
        milliseconds(&out, s.t - command_at, style.decimal_mark);
        for (int n = 1; n <= o.engines; ++n) {
            out += sep;
            number(&out, s.speed[n], style.decimal_mark);
            out += sep + std::to_string(stage_phase(s.stage[n])) + sep + stage_name(s.stage[n]);
            out += sep;
            out += s.fired[n] ? '1' : '0';
            out += sep;
            out += s.running[n] ? '1' : '0';
        }
        out += sep;
        number(&out, s.energr, style.decimal_mark);
        out += "\r\n";
    }
    return out;
}

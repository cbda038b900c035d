#include "bench/csv_out.h"

#include <charconv>

namespace {

// The shortest text that reads back as `v`; std::to_chars ignores the locale.
void number(std::string* out, double v) {
    char buf[32];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);
    out->append(buf, r.ptr);
}

} // namespace

std::string steps_csv(const ScenarioOptions& o, const ScenarioResult& r) {
    std::string out = "time";
    for (int n = 1; n <= o.engines; ++n) {
        const std::string e = "engine" + std::to_string(n) + "_";
        out += "," + e + "speed," + e + "phase," + e + "stage," + e + "fired," + e + "running";
    }
    out += ",EnergR\r\n";
    for (const Sample& s : r.samples) {
        if (!s.step) {
            continue;
        }
        number(&out, s.t);
        for (int n = 1; n <= o.engines; ++n) {
            out += ',';
            number(&out, s.speed[n]);
            out += ',' + std::to_string(stage_phase(s.stage[n])) + ',' + stage_name(s.stage[n]);
            out += s.fired[n] ? ",1" : ",0";
            out += s.running[n] ? ",1" : ",0";
        }
        out += ',';
        number(&out, s.energr);
        out += "\r\n";
    }
    return out;
}

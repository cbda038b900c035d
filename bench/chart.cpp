// The chart of a run as SVG: every engine's speed over time, the phases and stages the module
// took it through, and EnergR, in a panel builder's words: seconds since the start command on
// the time axis, engines told apart by colour and phases by shades of their own.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/chart.h"
#include "bench/text.h"

namespace {

// Layout in SVG user units. The speed plot spans x from left to right and y from speed_top down to
// speed_bottom. Phase rows start at phase_top, one phase_row high per engine, and EnergR has its
// own strip below them.
constexpr double width = 1000, left = 80, right = 960;
constexpr double speed_top = 64, speed_bottom = 340;
constexpr double phase_top = 380, phase_row = 22;
constexpr double energr_top = 512, energr_bottom = 546;
constexpr double height = 600;

// The engines in strong hues; the phases in greys (1), purples (2) and sand (3), which no
// engine wears.
const char* const engine_colour[5] = {"#000", "#1f77b4", "#ff7f0e", "#2ca02c", "#d62728"};
const char* const energr_colour = "#333";

// Fill for a stretch of one stage in the phase rows and in the legend. Idle and any unlisted value
// give "none".
const char* stage_colour(Stage s) {
    switch (s) {
    case Stage::idle:
        return "none";
    case Stage::spin_up:
        return "#e3e3e3";
    case Stage::hold:
        return "#c4c4c4";
    case Stage::ramp:
        return "#9a9a9a";
    case Stage::cranking:
        return "#d4cce8";
    case Stage::firing:
        return "#9d8fc4";
    case Stage::running_in:
        return "#e8d8a0";
    }
    return "none";
}

// A round step for an axis that shows about `count` ticks over `span`.
double tick_step(double span, int count) {
    // Takes the power of ten at or below span/count, then the smallest of 1, 2, 5 or 10 times it
    // that covers span/count. For example, span 37 and count 6 give raw 6.17 and p 1, so the step
    // is 10; span 100 gives raw 16.7 and p 10, so the step is 20.
    const double raw = span / count;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * p >= raw) {
            return m * p;
        }
    }
    return 10 * p;
}

// Text as SVG character data.
std::string escaped(const std::string& text) {
    // Replaces the four characters that are markup in SVG text and attribute values; every other
    // byte passes through unchanged.
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Why the chart shows no engine started, in words; empty when an engine was worked on.
std::string why_empty(const ScenarioResult& r) {
    // Any work order means an engine was worked on, so no box is drawn. Otherwise the checks run
    // in order: a failed run with its error, then the result's own reason, then a general
    // sentence.
    if (!r.work_order.empty()) {
        return "";
    }
    if (!r.ok) {
        return r.error.empty() ? "The bench did not run."
                               : "The bench could not run: " + r.error + ".";
    }
    if (!r.nothing_started.empty()) {
        std::string why = r.nothing_started;
        // The reason is known to be non-empty here; its first byte is capitalized so it opens a
        // sentence.
        why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
        return why + ".";
    }
    return "No engine was started: the module worked on no engine.";
}

// `text` over lines of at most about `columns` characters, broken at spaces.
std::vector<std::string> wrapped(const std::string& text, size_t columns) {
    std::vector<std::string> lines;
    std::string line;
    size_t from = 0;
    // Breaks at each space, and a line is closed before a word that would push it past columns.
    // For example, "aa bb cc" at 5 columns gives "aa bb" and "cc". A word longer than columns
    // still gets a line of its own.
    while (from < text.size()) {
        size_t to = text.find(' ', from);
        if (to == std::string::npos) {
            to = text.size();
        }
        const std::string word = text.substr(from, to - from);
        if (!line.empty() && line.size() + 1 + word.size() > columns) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        from = to + 1;
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace

std::string chart_svg(const ScenarioOptions& o, const ScenarioResult& r) {
    // A run with no end time is drawn over one second, which keeps x() from dividing by zero.
    const double t_end = r.end_time > 0 ? r.end_time : 1.0;
    // Every time shown counts from the start command; a run that never gave it counts from its
    // own beginning, and says so.
    const bool commanded = r.command_at >= 0;
    const double origin = commanded ? r.command_at : 0;
    // The speed axis reaches 100 at least, or the highest finite speed any engine sampled; NaN and
    // infinite samples are left out of this maximum.
    double top_speed = 100;
    for (const Sample& s : r.samples) {
        for (int n = 1; n <= o.engines; ++n) {
            if (std::isfinite(s.speed[n]) && s.speed[n] > top_speed) {
                top_speed = s.speed[n];
            }
        }
    }
    const double y_step = tick_step(top_speed, 6);
    // Adds 5% headroom and rounds up to a whole step. For example, top 100 gives step 20, and 105
    // rounds up to 120.
    top_speed = std::ceil(top_speed * 1.05 / y_step) * y_step;
    auto x = [&](double t) { return left + (right - left) * t / t_end; };
    auto y = [&](double v) {
        // Values are clamped to 0 through top_speed, so a line stays inside the plot frame.
        const double c = v < 0 ? 0 : v > top_speed ? top_speed : v;
        return speed_bottom - (speed_bottom - speed_top) * c / top_speed;
    };
    // At most about 2000 points a line: every k-th sample.
    const size_t every = r.samples.size() / 2000 + 1;

    std::string svg;
    add(&svg,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
        "viewBox=\"0 0 %.0f %.0f\" font-family=\"sans-serif\" font-size=\"12\">\n",
        width, height, width, height);
    add(&svg, "<rect x=\"0\" y=\"0\" width=\"%.0f\" height=\"%.0f\" fill=\"white\"/>\n", width,
        height);
    // Without a panel folder the title names only the engine count. With one, the title names the
    // aircraft and the engines as said, and that text is passed through escaped, unlike the fixed
    // titles.
    if (o.panel_folder.empty()) {
        add(&svg,
            "<text x=\"%.0f\" y=\"24\" font-size=\"16\" font-weight=\"bold\">engine_start: "
            "%d-engine start, the gauge called %g times a simulator second</text>\n",
            left, o.engines, o.rate);
        add(&svg,
            "<text x=\"%.0f\" y=\"44\" fill=\"#555\">each engine's speed; open circle: it "
            "fires, filled: it runs</text>\n",
            left);
    } else {
        // The user's aircraft by name, its engines as check says them; the rate goes below.
        add(&svg, "<text x=\"%.0f\" y=\"24\" font-size=\"16\" font-weight=\"bold\">", left);
        svg += escaped("engine_start on " + aircraft_name(o) + ": " + o.engines_said) + "</text>\n";
        add(&svg,
            "<text x=\"%.0f\" y=\"44\" fill=\"#555\">the gauge called %g times a simulator "
            "second; each engine's speed; open circle: it fires, filled: it runs</text>\n",
            left, o.rate);
    }

    // Axes and grid.
    const double x_step = tick_step(t_end, 10);
    // Tick numbers count steps from the origin, so the labels read 0 at the start command.
    // first_tick may be negative so that time before the command is labelled. The 1e-9 keeps a
    // tick that falls exactly on an edge from being lost to rounding. For example, origin 3.2,
    // t_end 20 and step 2 give ticks -1 to 8, placed at 1.2 s through 19.2 s.
    const long first_tick = static_cast<long>(std::ceil(-origin / x_step - 1e-9));
    const long last_tick = static_cast<long>(std::floor((t_end - origin) / x_step + 1e-9));
    add(&svg, "<g stroke=\"#ddd\" stroke-width=\"1\">\n");
    for (long i = first_tick; i <= last_tick; ++i) {
        const double t = origin + static_cast<double>(i) * x_step;
        add(&svg, "<line x1=\"%.1f\" y1=\"%.0f\" x2=\"%.1f\" y2=\"%.0f\"/>\n", x(t), speed_top,
            x(t), energr_bottom);
    }
    // The 1e-9 keeps the grid line at the rounded top, which repeated addition of doubles could
    // otherwise overshoot.
    for (double v = 0; v <= top_speed + 1e-9; v += y_step) {
        add(&svg, "<line x1=\"%.0f\" y1=\"%.1f\" x2=\"%.0f\" y2=\"%.1f\"/>\n", left, y(v), right,
            y(v));
    }
    add(&svg, "</g>\n<g fill=\"#333\" text-anchor=\"middle\">\n");
    for (long i = first_tick; i <= last_tick; ++i) {
        const double t = origin + static_cast<double>(i) * x_step;
        // The label is the offset from the origin, not the run's own time.
        add(&svg, "<text x=\"%.1f\" y=\"%.0f\">%g s</text>\n", x(t), energr_bottom + 16,
            static_cast<double>(i) * x_step);
    }
    add(&svg, "<text x=\"%.0f\" y=\"%.0f\">%s</text>\n", (left + right) / 2, energr_bottom + 36,
        commanded ? "seconds of simulator time since the start command"
                  : "seconds of simulator time (no start command was given)");
    add(&svg, "</g>\n<g fill=\"#333\" text-anchor=\"end\">\n");
    for (double v = 0; v <= top_speed + 1e-9; v += y_step) {
        add(&svg, "<text x=\"%.0f\" y=\"%.1f\">%g</text>\n", left - 6, y(v) + 4, v);
    }
    add(&svg, "</g>\n");
    add(&svg,
        "<text transform=\"translate(%.0f %.0f) rotate(-90)\" text-anchor=\"middle\" "
        "fill=\"#333\">engine speed (FSUIPC's value)</text>\n",
        left - 52, (speed_top + speed_bottom) / 2);
    add(&svg,
        "<rect x=\"%.0f\" y=\"%.0f\" width=\"%.0f\" height=\"%.0f\" fill=\"none\" "
        "stroke=\"#888\"/>\n",
        left, speed_top, right - left, speed_bottom - speed_top);

    // The start command.
    if (commanded) {
        // The dashed line crosses both the speed plot and the EnergR strip, and is labelled with
        // the kind of start command the options chose.
        add(&svg,
            "<line x1=\"%.1f\" y1=\"%.0f\" x2=\"%.1f\" y2=\"%.0f\" stroke=\"#444\" "
            "stroke-dasharray=\"4 3\"/><text x=\"%.1f\" y=\"%.0f\" fill=\"#444\">start command "
            "(%s)</text>\n",
            x(r.command_at), speed_top, x(r.command_at), energr_bottom, x(r.command_at) + 4,
            speed_top + 14,
            o.command == StartCommand::ctrl_e ? "Ctrl+E" : "the simulator's key event");
    }

    // Speeds.
    for (int n = 1; n <= o.engines; ++n) {
        add(&svg,
            "<polyline fill=\"none\" stroke=\"%s\" stroke-width=\"1.8\" "
            "data-engine=\"%d\" points=\"",
            engine_colour[n], n);
        // Steps by every, then repeats the last sample so that the line reaches the run's end even
        // when the stride skips it.
        for (size_t i = 0; i < r.samples.size(); i += every) {
            add(&svg, "%.1f,%.1f ", x(r.samples[i].t), y(r.samples[i].speed[n]));
        }
        if (!r.samples.empty()) {
            add(&svg, "%.1f,%.1f", x(r.samples.back().t), y(r.samples.back().speed[n]));
        }
        add(&svg, "\"/>\n");
        // Legend entries are laid out leftward from the right edge. With 2 engines, engine 1 sits
        // at 800 and engine 2 at 880.
        const double lx = right - 80.0 * (o.engines - n + 1);
        add(&svg,
            "<line x1=\"%.0f\" y1=\"40\" x2=\"%.0f\" y2=\"40\" stroke=\"%s\" "
            "stroke-width=\"3\"/><text x=\"%.0f\" y=\"44\">engine %d</text>\n",
            lx, lx + 20, engine_colour[n], lx + 25, n);
        // Where it fired and where it came to run.
        const EngineSummary& e = r.engine[n];
        // Pass 0 marks the firing time with an open circle and pass 1 the running time with a
        // filled one. A negative time means that event never happened, and no circle is drawn.
        for (int k = 0; k < 2; ++k) {
            const double at = k == 0 ? e.fired_at : e.running_at;
            if (at < 0) {
                continue;
            }
            double v = 0;
            // The circle sits at the speed of the first sample at or after the event. If no sample
            // is that late, it is drawn at speed 0.
            for (const Sample& s : r.samples) {
                if (s.t >= at) {
                    v = s.speed[n];
                    break;
                }
            }
            add(&svg,
                "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"4\" fill=\"%s\" stroke=\"%s\" "
                "stroke-width=\"1.5\"><title>engine %d %s at %.2f s</title></circle>\n",
                x(at), y(v), k == 0 ? "white" : engine_colour[n], engine_colour[n], n,
                k == 0 ? "fires" : "runs", at - origin);
        }
    }

    // A chart with no start on it says why.
    const std::string why = why_empty(r);
    if (!why.empty()) {
        // The box grows 18 units for each wrapped line. For example, two lines give a box 52 high.
        const std::vector<std::string> lines = wrapped(why, 100);
        const double box_top = speed_top + 40;
        add(&svg,
            "<rect x=\"%.0f\" y=\"%.0f\" width=\"%.0f\" height=\"%.0f\" fill=\"#fff8e0\" "
            "stroke=\"#c90\"/>\n<text font-size=\"14\" fill=\"#333\" data-why=\"empty\">",
            left + 20, box_top, right - left - 40, 16.0 + 18.0 * static_cast<double>(lines.size()));
        for (size_t i = 0; i < lines.size(); ++i) {
            add(&svg, "<tspan x=\"%.0f\" y=\"%.0f\">%s</tspan>", left + 32,
                box_top + 22 + 18.0 * static_cast<double>(i), escaped(lines[i]).c_str());
        }
        add(&svg, "</text>\n");
    }

    // Phases: one row per engine, one rectangle per stretch of one stage.
    add(&svg,
        "<text x=\"%.0f\" y=\"%.0f\" fill=\"#555\">the module's phases for each engine, as it "
        "shows them at its interfaces</text>\n",
        left, phase_top - 8);
    for (int n = 1; n <= o.engines; ++n) {
        const double row = phase_top + phase_row * (n - 1);
        add(&svg, "<text x=\"%.0f\" y=\"%.0f\" text-anchor=\"end\" fill=\"%s\">engine %d</text>\n",
            left - 6, row + 15, engine_colour[n], n);
        add(&svg, "<rect x=\"%.0f\" y=\"%.0f\" width=\"%.0f\" height=\"%.0f\" fill=\"#f6f6f6\"/>\n",
            left, row + 2, right - left, phase_row - 4);
        size_t i = 0;
        // Each pass gathers the consecutive samples that share one stage, from index i to j-1,
        // then moves i past them.
        while (i < r.samples.size()) {
            const Stage s = r.samples[i].stage[n];
            size_t j = i;
            while (j < r.samples.size() && r.samples[j].stage[n] == s) {
                ++j;
            }
            // A stretch begins at the previous sample's time (0 for the first), so neighbouring
            // stretches meet without a gap, and it ends at its own last sample.
            const double t0 = i == 0 ? 0 : r.samples[i - 1].t;
            const double t1 = r.samples[j - 1].t;
            // Idle stretches are not drawn and leave the light background showing.
            if (s != Stage::idle) {
                add(&svg,
                    "<rect x=\"%.1f\" y=\"%.0f\" width=\"%.1f\" height=\"%.0f\" fill=\"%s\">"
                    "<title>engine %d, phase %d: %s, %.2f to %.2f s</title></rect>\n",
                    x(t0), row + 2, x(t1) - x(t0), phase_row - 4, stage_colour(s), n,
                    stage_phase(s), stage_name(s), t0 - origin, t1 - origin);
            }
            i = j;
        }
    }
    // Stage legend.
    double lx = left;
    const double ly = phase_top + phase_row * o.engines + 10;
    for (Stage s : {Stage::spin_up, Stage::hold, Stage::ramp, Stage::cranking, Stage::firing,
                    Stage::running_in}) {
        add(&svg,
            "<rect x=\"%.0f\" y=\"%.0f\" width=\"12\" height=\"12\" fill=\"%s\" stroke=\"#888\" "
            "stroke-width=\"0.5\"/><text x=\"%.0f\" y=\"%.0f\">phase %d: %s</text>\n",
            lx, ly, stage_colour(s), lx + 16, ly + 10, stage_phase(s), stage_name(s));
        // Each legend entry takes 146 units, so the six entries start at 80 through 810.
        lx += 146;
    }

    // EnergR.
    add(&svg,
        "<text x=\"%.0f\" y=\"%.0f\" fill=\"#555\">EnergR, the module's named variable: 1 from "
        "an engine's phase 1 until its phase 3, otherwise 0</text>\n",
        left, energr_top - 6);
    add(&svg,
        "<text x=\"%.0f\" y=\"%.0f\" text-anchor=\"end\">EnergR</text>"
        "<rect x=\"%.0f\" y=\"%.0f\" width=\"%.0f\" height=\"%.0f\" fill=\"none\" "
        "stroke=\"#888\"/>\n",
        left - 6, energr_top + 21, left, energr_top, right - left, energr_bottom - energr_top);
    add(&svg, "<polyline fill=\"none\" stroke=\"%s\" stroke-width=\"2\" points=\"", energr_colour);
    // Maps EnergR 0 and 1 to points 4 units inside the strip. For example, 0 gives 542 and 1 gives
    // 516.
    auto ey = [&](double v) { return energr_bottom - 4 - (energr_bottom - energr_top - 8) * v; };
    // Draws a step line that starts at 0 at time 0. Only changes add points, each as a vertical
    // jump at that sample's time, and the last value is carried flat to t_end.
    double prev = 0;
    add(&svg, "%.1f,%.1f ", x(0), ey(0));
    for (const Sample& s : r.samples) {
        if (s.energr != prev) {
            add(&svg, "%.1f,%.1f %.1f,%.1f ", x(s.t), ey(prev), x(s.t), ey(s.energr));
            prev = s.energr;
        }
    }
    add(&svg, "%.1f,%.1f\"/>\n", x(t_end), ey(prev));
    add(&svg, "</svg>\n");
    return svg;
}

// The chart of a run as SVG: every engine's speed value over time, the phases and stages the
// module took it through, and EnergR.
#include <cmath>
#include <cstdio>

#include "bench/chart.h"
#include "bench/text.h"

namespace {

constexpr double width = 1000, left = 70, right = 960;
constexpr double speed_top = 60, speed_bottom = 340;
constexpr double phase_top = 380, phase_row = 22;
constexpr double energr_top = 500, energr_bottom = 540;
constexpr double height = 600;

const char* const engine_colour[5] = {"#000", "#1f77b4", "#ff7f0e", "#2ca02c", "#d62728"};

const char* stage_colour(Stage s) {
    switch (s) {
    case Stage::idle:
        return "none";
    case Stage::spin_up:
        return "#c6dbef";
    case Stage::hold:
        return "#9ecae1";
    case Stage::ramp:
        return "#4292c6";
    case Stage::cranking:
        return "#fdae6b";
    case Stage::firing:
        return "#e6550d";
    case Stage::running_in:
        return "#74c476";
    }
    return "none";
}

// A round step for an axis that shows about `count` ticks over `span`.
double tick_step(double span, int count) {
    const double raw = span / count;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * p >= raw) {
            return m * p;
        }
    }
    return 10 * p;
}

} // namespace

std::string chart_svg(const ScenarioOptions& o, const ScenarioResult& r) {
    const double t_end = r.end_time > 0 ? r.end_time : 1.0;
    double top_speed = 100;
    for (const Sample& s : r.samples) {
        for (int n = 1; n <= o.engines; ++n) {
            if (std::isfinite(s.speed[n]) && s.speed[n] > top_speed) {
                top_speed = s.speed[n];
            }
        }
    }
    const double y_step = tick_step(top_speed, 6);
    top_speed = std::ceil(top_speed * 1.05 / y_step) * y_step;
    auto x = [&](double t) { return left + (right - left) * t / t_end; };
    auto y = [&](double v) {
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
    add(&svg,
        "<text x=\"%.0f\" y=\"24\" font-size=\"16\" font-weight=\"bold\">engine_start: "
        "%d-engine start, %g callbacks per simulator second</text>\n",
        left, o.engines, o.rate);
    add(&svg,
        "<text x=\"%.0f\" y=\"44\" fill=\"#555\">speed at each engine's 0x3B30-family offset; "
        "open circle: fires, filled: runs</text>\n",
        left);

    // Axes and grid.
    add(&svg, "<g stroke=\"#ddd\" stroke-width=\"1\">\n");
    const double x_step = tick_step(t_end, 10);
    for (double t = 0; t <= t_end + 1e-9; t += x_step) {
        add(&svg, "<line x1=\"%.1f\" y1=\"%.0f\" x2=\"%.1f\" y2=\"%.0f\"/>\n", x(t), speed_top,
            x(t), energr_bottom);
    }
    for (double v = 0; v <= top_speed + 1e-9; v += y_step) {
        add(&svg, "<line x1=\"%.0f\" y1=\"%.1f\" x2=\"%.0f\" y2=\"%.1f\"/>\n", left, y(v), right,
            y(v));
    }
    add(&svg, "</g>\n<g fill=\"#333\" text-anchor=\"middle\">\n");
    for (double t = 0; t <= t_end + 1e-9; t += x_step) {
        add(&svg, "<text x=\"%.1f\" y=\"%.0f\">%g s</text>\n", x(t), energr_bottom + 18, t);
    }
    add(&svg, "</g>\n<g fill=\"#333\" text-anchor=\"end\">\n");
    for (double v = 0; v <= top_speed + 1e-9; v += y_step) {
        add(&svg, "<text x=\"%.0f\" y=\"%.1f\">%g</text>\n", left - 6, y(v) + 4, v);
    }
    add(&svg, "</g>\n");
    add(&svg,
        "<rect x=\"%.0f\" y=\"%.0f\" width=\"%.0f\" height=\"%.0f\" fill=\"none\" "
        "stroke=\"#888\"/>\n",
        left, speed_top, right - left, speed_bottom - speed_top);

    // The start command.
    if (r.command_at >= 0) {
        add(&svg,
            "<line x1=\"%.1f\" y1=\"%.0f\" x2=\"%.1f\" y2=\"%.0f\" stroke=\"#444\" "
            "stroke-dasharray=\"4 3\"/><text x=\"%.1f\" y=\"%.0f\" fill=\"#444\">%s</text>\n",
            x(r.command_at), speed_top, x(r.command_at), energr_bottom, x(r.command_at) + 4,
            speed_top + 14, o.command == StartCommand::ctrl_e ? "Ctrl+E" : "0x102B0");
    }

    // Speeds.
    for (int n = 1; n <= o.engines; ++n) {
        add(&svg,
            "<polyline fill=\"none\" stroke=\"%s\" stroke-width=\"1.8\" "
            "data-engine=\"%d\" points=\"",
            engine_colour[n], n);
        for (size_t i = 0; i < r.samples.size(); i += every) {
            add(&svg, "%.1f,%.1f ", x(r.samples[i].t), y(r.samples[i].speed[n]));
        }
        if (!r.samples.empty()) {
            add(&svg, "%.1f,%.1f", x(r.samples.back().t), y(r.samples.back().speed[n]));
        }
        add(&svg, "\"/>\n");
        const double lx = right - 80.0 * (o.engines - n + 1);
        add(&svg,
            "<line x1=\"%.0f\" y1=\"40\" x2=\"%.0f\" y2=\"40\" stroke=\"%s\" "
            "stroke-width=\"3\"/><text x=\"%.0f\" y=\"44\">engine %d</text>\n",
            lx, lx + 20, engine_colour[n], lx + 25, n);
        // Where it fired and where it came to run.
        const EngineSummary& e = r.engine[n];
        for (int k = 0; k < 2; ++k) {
            const double at = k == 0 ? e.fired_at : e.running_at;
            if (at < 0) {
                continue;
            }
            double v = 0;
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
                k == 0 ? "fires" : "runs", at);
        }
    }

    // Phases: one row per engine, one rectangle per stretch of one stage.
    add(&svg, "<text x=\"%.0f\" y=\"%.0f\" fill=\"#555\">phases, as the module shows them</text>\n",
        left, phase_top - 8);
    for (int n = 1; n <= o.engines; ++n) {
        const double row = phase_top + phase_row * (n - 1);
        add(&svg, "<text x=\"%.0f\" y=\"%.0f\" text-anchor=\"end\" fill=\"%s\">engine %d</text>\n",
            left - 6, row + 15, engine_colour[n], n);
        add(&svg, "<rect x=\"%.0f\" y=\"%.0f\" width=\"%.0f\" height=\"%.0f\" fill=\"#f6f6f6\"/>\n",
            left, row + 2, right - left, phase_row - 4);
        size_t i = 0;
        while (i < r.samples.size()) {
            const Stage s = r.samples[i].stage[n];
            size_t j = i;
            while (j < r.samples.size() && r.samples[j].stage[n] == s) {
                ++j;
            }
            const double t0 = i == 0 ? 0 : r.samples[i - 1].t;
            const double t1 = r.samples[j - 1].t;
            if (s != Stage::idle) {
                add(&svg,
                    "<rect x=\"%.1f\" y=\"%.0f\" width=\"%.1f\" height=\"%.0f\" fill=\"%s\">"
                    "<title>engine %d, phase %d: %s, %.2f to %.2f s</title></rect>\n",
                    x(t0), row + 2, x(t1) - x(t0), phase_row - 4, stage_colour(s), n,
                    stage_phase(s), stage_name(s), t0, t1);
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
            "<rect x=\"%.0f\" y=\"%.0f\" width=\"12\" height=\"12\" fill=\"%s\"/>"
            "<text x=\"%.0f\" y=\"%.0f\">%d %s</text>\n",
            lx, ly, stage_colour(s), lx + 16, ly + 10, stage_phase(s), stage_name(s));
        lx += 130;
    }

    // EnergR.
    add(&svg,
        "<text x=\"%.0f\" y=\"%.0f\" text-anchor=\"end\">EnergR</text>"
        "<rect x=\"%.0f\" y=\"%.0f\" width=\"%.0f\" height=\"%.0f\" fill=\"none\" "
        "stroke=\"#888\"/>\n",
        left - 6, energr_top + 24, left, energr_top, right - left, energr_bottom - energr_top);
    add(&svg, "<polyline fill=\"none\" stroke=\"#6a3d9a\" stroke-width=\"2\" points=\"");
    auto ey = [&](double v) { return energr_bottom - 4 - (energr_bottom - energr_top - 8) * v; };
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

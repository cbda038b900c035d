// panel.cfg edits over any bytes: reading, the checks, adding and removing the gauge line. No
// crash, and an install that adds its line changes that line alone and is undone byte for byte
// by a remove; a remove takes out one line and opens no gap. The first byte picks the section to
// install into. The same bytes read as aircraft.cfg (variations, engines): no crash, and Ctrl+E's
// order names each engine present once, four at most.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "aircraft/aircraft.h"
#include "aircraft/panel_text.h"
#include "fuzz/panel_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const char* windows[] = {"Window00", "window01", "VCockpit01", "Window Titles"};
    const std::string_view window = windows[data[0] % 4];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    const PanelText panel = read_panel(bytes);
    for (const PanelSection& section : panel.sections) {
        first_gap(section);
        window_listed(panel, section.name);
    }
    panel_windows(panel);
    section_headers(panel, window);
    panels_used(read_variations(panel));
    const EngineData engines = read_engines(panel);
    const std::size_t started = start_order(engines.count).size();
    std::string broken = started == static_cast<std::size_t>(engines.count < 4 ? engines.count : 4)
                             ? ""
                             : "Ctrl+E's order does not name each engine once";
    broken = broken.empty() ? panel_remove_check(bytes) : broken;
    broken = broken.empty() ? panel_round_trip(bytes, window) : broken;
    if (!broken.empty()) {
        std::fprintf(stderr, "%s\n", broken.c_str());
        std::abort();
    }
    return 0;
}

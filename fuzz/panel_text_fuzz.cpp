// panel.cfg edits over any bytes: reading, the checks, adding and removing the gauge line. No
// crash, and an install that adds its line changes that line alone and is undone byte for byte
// by a remove; a remove takes out one line and opens no gap. The first byte picks the section to
// install into.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "setup/panel_text.h"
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
    std::string broken = panel_remove_check(bytes);
    broken = broken.empty() ? panel_round_trip(bytes, window) : broken;
    if (!broken.empty()) {
        std::fprintf(stderr, "%s\n", broken.c_str());
        std::abort();
    }
    return 0;
}

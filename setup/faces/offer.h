// The double click's offer: what the panels chosen are (check's verdict, the module there beside
// the one to install), what each action would do, and what mends a refusal in the dialog itself.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "setup/faces/round_work.h"

// What the user can do about a refusal, in the dialog itself.
enum class Fix { none, other_window, other_panel, administrator };

struct Offer {
    std::string text;
    std::vector<Action> actions;
    std::vector<std::pair<std::string, Fix>> fixes; // after the actions
    int default_button = -1;
};

// The offer for `work`'s panels, from dry runs of the actions; `can_elevate`: engine_setup can be
// started again as administrator.
Offer make_offer(const Work& work, bool can_elevate);

// The copies commands keep before a change: panel.cfg's and the module's backups (NAME.bak, then
// NAME.2.bak, ...), found in any case and number order, kept once, never written over; and the
// ones engine_setup's record says it made, named for the user after a change.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "setup/changes/change_plan.h"
#include "aircraft/discovery.h"
#include "aircraft/module_owner.h"

// The backups of the file `name` in `folder`: name.bak first, then name.2.bak, name.3.bak, ...
// (any case, any number), with their numbers, in order.
std::vector<std::pair<long, FilePath>> backups_of(const FilePath& folder, const std::string& name);

// Keeps `current`, the bytes of `file`, as a new backup before a change, unless a backup holds
// them already, or holds `result` (the change gives back a text kept before: remove after
// install). A backup is never written over. Returns the backup that holds them.
FilePath keep_backup(ChangePlan* plan, StepRole first, StepRole later, const FilePath& file,
                     const std::string& backup_name, const std::string& current,
                     const std::string* result);

// The name panel.cfg's backups start with: "panel.cfg.engine_start".
std::string panel_backup_name(const PanelTarget& target);

// The copies engine_setup keeps that the folder holds once the plan is applied, for the user to
// know: those its record says it made, and this plan's. A copy of a module --remove-any-module
// takes out is said apart: it is the only copy of a module of the user's (or of no one known).
void name_backups(ChangePlan* plan, const PanelTarget& target, const FilePath& gau);

/*
 * Reads a panel outcome for the faces: whether its log was written, and its plan's file steps
 * besides the log.
 */
#include "setup/commands/outcome.h"

bool log_written(const PanelOutcome& panel) {
    return panel.logged;
}

std::vector<const FileStep*> changed_files(const PanelOutcome& panel) {
    std::vector<const FileStep*> files;
    for (const FileStep& step : panel.plan.steps) {
        if (step.role != StepRole::log) {
            files.push_back(&step);
        }
    }
    return files;
}

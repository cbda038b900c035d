#include "setup/commands/outcome.h"

bool log_written(const PanelOutcome& panel) {
    if (panel.dry_run || panel.run.verdict != PlanVerdict::done) {
        return false;
    }
    for (const FileStep& step : panel.plan.steps) {
        if (step.role == StepRole::log) {
            return true;
        }
    }
    return false;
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

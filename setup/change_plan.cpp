/*
 * Applies a ChangePlan in one pass. run_plan keeps a refusal the planner set, or else asks foresee
 * for the first step change_trouble objects to, and on a refusal writes nothing. A dry run only
 * says each step's `would`. A real run takes the steps in order and, at the first failure, undoes
 * the earlier ones newest first. All sentences reach `out` through say.
 */
#include "setup/change_plan.h"

namespace {

void say(std::string* out, const std::string& text) {
    // Empty text adds nothing, not even a newline, so a step whose sentence is empty stays silent.
    if (!text.empty()) {
        *out += text;
        *out += '\n';
    }
}

// The first step the real run would fail at, said in the plan's refusal.
void foresee(ChangePlan* plan) {
    for (const FileStep& step : plan->steps) {
        const FileTrouble trouble = change_trouble(step.path);
        if (trouble != FileTrouble::none) {
            plan->refusal = "cannot change " + shown(step.path) + ": " + trouble_words(trouble);
            // Only a denied path marks the refusal as Windows' own; other troubles leave it false.
            plan->refused_by_windows = trouble == FileTrouble::denied;
            return;
        }
    }
}

bool take(const FileStep& step, std::string* error) {
    return step.kind == StepKind::remove ? delete_file(step.path, error)
                                         : write_file_whole(step.path, step.bytes, error);
}

// Puts a step's file back as it was before the step.
bool undo(const FileStep& step, std::string* error) {
    return step.existed ? write_file_whole(step.path, step.before, error)
                        : delete_file(step.path, error);
}

} // namespace

void add_step(ChangePlan* plan, StepKind kind, const SetupPath& path, std::string bytes,
              bool existed, std::string before, std::string done, std::string would) {
    plan->steps.push_back({kind, path, std::move(bytes), existed, std::move(before),
                           std::move(done), std::move(would)});
}

bool run_plan(ChangePlan* plan, bool dry_run, std::string* out) {
    // A refusal from planning is kept as it is; foresee runs only when there is none.
    if (plan->refusal.empty()) {
        foresee(plan);
    }
    if (!plan->refusal.empty()) {
        say(out, plan->refusal + "; nothing changed");
        return false;
    }
    if (!dry_run) {
        for (std::size_t i = 0; i < plan->steps.size(); ++i) {
            std::string error;
            if (take(plan->steps[i], &error)) {
                continue;
            }
            // The failed step left its file as it was; the ones before it are put back.
            std::string stuck;
            // Walks from i-1 down to 0 and stops. A failure at step 2 undoes step 1, then step 0;
            // a failure at step 0 undoes nothing.
            for (std::size_t j = i; j-- > 0;) {
                std::string undo_error;
                if (!undo(plan->steps[j], &undo_error)) {
                    stuck += "; " + undo_error;
                }
            }
            say(out, error + (stuck.empty() ? "; nothing changed: the panel folder is as it was"
                                            : "; could not put everything back" + stuck));
            return false;
        }
    }
    for (const FileStep& step : plan->steps) {
        say(out, dry_run ? step.would : step.done);
    }
    for (const std::string& line : plan->said_after) {
        say(out, line);
    }
    return true;
}

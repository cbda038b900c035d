// A change to a panel folder, planned whole before any file is touched, then applied in one place.
//
// How to use it: a command reads what it needs and adds one FileStep per file it will write,
// back up, copy in, replace or delete, each with the bytes the file will hold, the bytes it held
// (to put back) and the sentence that tells the user. A reason found while planning that nothing
// can be done goes into `refusal`. Then run_plan() does the rest: it first foresees what the real
// run would meet at every step (a read-only file, a file in use, a folder Windows protects) and
// refuses before any change; a dry run stops there and says what it would do; a real run applies
// the steps in order and, when one fails, undoes the steps already taken, so that the folder is as
// it was. Nothing else writes to the panel folder; nothing else knows about --dry-run.
#pragma once

#include "setup/file_words.h"

#include <string>
#include <vector>

enum class StepKind {
    write,   // panel.cfg given its new text
    backup,  // a backup made of a file's current bytes (a new file, never over another)
    copy,    // the module copied in (a new file)
    replace, // an existing file given other bytes (another module replaced, a backup restored)
    remove,  // a file deleted
};

struct FileStep {
    StepKind kind;
    SetupPath path;
    std::string bytes;  // what the file holds afterwards (remove: nothing)
    bool existed;       // whether the file is there before the step
    std::string before; // what it holds before the step (when it existed), put back on undo
    std::string done;   // the sentence once done ("copied A to B"); lines split by '\n'
    std::string would;  // the sentence for a dry run ("would copy A to B")
};

struct ChangePlan {
    std::vector<FileStep> steps;         // applied in this order, undone in the reverse
    std::vector<std::string> said_after; // sentences after the steps' (a note, what is left)
    std::string refusal;                 // why nothing is done ("" when the plan can run)
    bool refused_by_windows = false;     // the refusal is Windows protecting a folder: running
                                         // as administrator would get past it
};

// Adds a step; `before` is read from the disk by the planner (it must have been readable).
void add_step(ChangePlan* plan, StepKind kind, const SetupPath& path, std::string bytes,
              bool existed, std::string before, std::string done, std::string would);

// Foresees the real run (fills `refusal` from the first step that would fail), then, unless
// refused: on a dry run says each step's `would`; on a real run applies the steps, undoing them
// all when one fails, and says each step's `done`. Then `said_after`. Returns true when the
// change was (or, dry, would be) made.
bool run_plan(ChangePlan* plan, bool dry_run, std::string* out);

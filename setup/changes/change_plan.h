// A change to a panel folder, planned whole before any file is touched, then applied in one place.
//
// How to use it: a command reads what it needs and adds one FileStep per file it will write,
// back up, copy in, replace or delete, each with the bytes the file will hold, the bytes it held
// (to put back) and what the step is for (its role, which gives its words). A reason found while
// planning that nothing can be done goes into `refusal`. Then run_plan() does the rest: it first
// foresees what the real run would meet at every step (a read-only file, a file in use, a folder
// Windows protects, a name already taken) and refuses before any change; a dry run stops there;
// a real run applies the steps in order and, when one fails, undoes the steps already taken, so
// that the folder is as it was. Nothing else writes to the panel folder; nothing else knows about
// --dry-run. The plan says nothing itself: the faces word it.
#pragma once

#include "aircraft/folder_names.h"
#include "aircraft/module_owner.h"
#include "setup/words.h"

#include <string>
#include <vector>

enum class StepKind {
    write,   // a file given its new text (panel.cfg, the log)
    backup,  // a backup made of a file's current bytes (a new file, never over another)
    copy,    // the module copied in (a new file)
    replace, // an existing file given other bytes (another module replaced, a backup restored)
    remove,  // a file deleted
};

// What a step is for.
enum class StepRole {
    panel_edit,         // panel.cfg: `edits`
    panel_backup_first, // the original panel.cfg kept
    panel_backup_later, // panel.cfg as it was before this change kept
    module_backup,      // another engine_start.gau kept (`source`: the module)
    module_in,          // the module to install copied in (`source`: the one shipped)
    module_back,        // the user's own module put back (`source`: its backup)
    module_out,         // engine_setup's module deleted
    module_out_other,   // a module engine_setup did not put there deleted, on
                        // --remove-any-module (`source`: its backup)
    module_out_unknown, // the same, for a module whose owner engine_setup cannot tell
    log,                // the panel folder's log
};

// A line of panel.cfg added, taken out or renumbered.
struct PanelEdit {
    enum Kind { add, take_out, renumber } kind;
    std::size_t line;    // add, take_out: its number
    std::string section; // its section's name
    std::string text;    // the line; renumber: "gauge02 -> gauge01"
};

struct FileStep {
    StepKind kind;
    StepRole role;
    FilePath path;
    std::string bytes;  // what the file holds afterwards (remove: nothing)
    bool existed;       // whether the file is there before the step
    std::string before; // what it holds before the step (when it existed), put back on undo
    FilePath source;    // backup: the file kept; module_in, module_back: the file copied
    std::vector<PanelEdit> edits; // panel_edit
};

// Something a command found or left, said beside its steps.
enum class NoteKind {
    already_installed, // text: our line, described
    module_same,       // path: the module there is already the one to install
    no_line,           // path: the panel.cfg, which holds no line of ours
    module_kept,       // path: the module there is the one that was there before engine_setup
    module_not_ours,   // path: a module engine_setup did not put there, left as it is
    module_no_line,    // path: a module beside no line of ours, left as it is
    module_unknown,    // paths: a module whose owner cannot be told, left as it is, then the
                       // log (`record`: why); its backups are not put back
    no_fsuipc,         // path: the simulator's folder
    left_behind,       // paths: the copies engine_setup kept, in the folder
    users_copy,        // paths: the copy of a module --remove-any-module took out, its only one
};

struct Note {
    NoteKind kind;
    std::vector<FilePath> paths;
    std::string text;
    RecordState record = RecordState::read; // module_unknown
};

// Why a command changes nothing. `said` and `rest` are its words without advice; each face puts
// its own advice (a command line option, a choice in a dialog) between them.
enum class RefusalKind {
    none,
    panel_unreadable,   // said: the panel.cfg, then why
    alias,              // the panel is another aircraft's (paths: that aircraft)
    html_only,          // the panel loads no .gau
    no_simulator,       // paths: the aircraft
    nothing_to_install, // no module to install
    not_the_module,     // the module to install is something else
    line_not_read,      // our line is there, but not read
    no_window,          // the window asked for is not there
    not_a_window,       // the section asked for holds no gauges
    numbering,          // the window's gauge lines are not numbered as the simulator reads them
    window_not_read,    // the window is not opened
    odd_keys,           // gauge keys of another width
    module_unreadable,  // the engine_start.gau there cannot be read
    shared_panel,       // the panel.cfg or its folder is reached by other names too (paths: it)
    newer_module,       // the engine_start.gau there is newer than the one to install (paths:
                        // it, then the one to install)
    log_unreadable,     // the panel folder's log cannot be read
    file_trouble,       // foreseen: a step would fail (`trouble`)
    aircraft_cfg,       // aircraft.cfg is not there or cannot be read (paths: the aircraft)
    engines,            // the simulator would load the gauge, but it cannot start the engines
    folder_unused,      // no variation uses the panel folder (paths: the folders they use)
    model,              // the simulator would not load what was asked for after the change
};

struct Refusal {
    RefusalKind kind = RefusalKind::none;
    Words said;
    Words rest;
    std::vector<FilePath> paths;
    FileTrouble trouble = FileTrouble::none;
};

struct ChangePlan {
    std::vector<FileStep> steps;   // applied in this order, undone in the reverse
    std::vector<Note> notes_after; // said after the steps (a note, what is left)
    Refusal refusal;               // why nothing is done (kind none when the plan can run)
};

// How a run of a plan ended.
enum class PlanVerdict { done, refused, failed };

struct PlanRun {
    PlanVerdict verdict = PlanVerdict::done;
    Words failure;             // failed: what failed, and whether everything was put back
    std::size_t failed_at = 0; // failed: the step that failed
    bool all_back = true;      // failed: every step taken was undone
    bool needs_admin = false;  // refused or failed as Windows refuses a protected folder
};

// Adds a step; `before` is read from the disk by the planner (it must have been readable).
FileStep& add_step(ChangePlan* plan, StepKind kind, StepRole role, const FilePath& path,
                   std::string bytes, bool existed, std::string before);

// Foresees the real run (fills `refusal` from the first step that would fail), then, unless
// refused or dry, applies the steps, undoing them all when one fails.
PlanRun run_plan(ChangePlan* plan, bool dry_run);

// How a step is said: done ("copied A to B"), would be done ("would copy A to B"), or to do
// ("copy A to B"); a line each (a panel.cfg edit can take several; the log none).
enum class Tense { done, would, to_do };
std::vector<Words> step_words(const FileStep& step, Tense tense);

// Why engine_setup cannot tell whose a module is, from the state of its record at `log`:
// "engine_setup.log, its record of what it copied, is not there", ...
Words record_words(RecordState record, const FilePath& log);

// A note as said by the console and the log (the dialogs choose their own), in the tense of the
// steps beside it: a dry run's notes say what would be (left_behind: "would leave behind: ..."),
// an offer's what will be ("will leave behind: ...").
Words note_words(const Note& note, Tense tense = Tense::done);

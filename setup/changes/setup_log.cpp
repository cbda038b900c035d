/*
 * Builds the blocks of engine_setup.log and writes them. plan_log turns a finished change plan
 * into one block and adds writing it as the plan's last step, so the log changes with the folder
 * or not at all. log_refusal and append_log instead write a block at once. Every path goes through
 * current_log, which reads the present log first, so a new block is appended to its bytes and the
 * file is written whole.
 */
#include "setup/changes/setup_log.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "aircraft/command_reads.h"
#include "aircraft/names.h"

namespace {

// The words are indexed by the LogChange value, so their order must follow the enum's: written,
// copied, deleted, backed_up, found. A sign, when there is one, follows in brackets.
std::string file_line(const LogFile& file) {
    const char* words[] = {"written: ", "copied: ", "deleted: ", "backed up: ", "found: "};
    return words[static_cast<int>(file.change)] + shown(file.path) +
           (file.sign.empty() ? "" : " (" + file.sign + ")");
}

} // namespace

// Gives "YYYY-MM-DD HH:MM:SS" in local time, 19 characters that fit the 32-byte buffer; when
// localtime fails, the buffer stays empty and so does the time.
std::string log_time() {
    const std::time_t now = std::time(nullptr);
    char text[32] = "";
    if (const std::tm* local = std::localtime(&now)) {
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", local);
    }
    return text;
}

// For two files and the outcome {"done", "x"}, this gives the header line, two indented file
// lines, "  outcome: done", "    x", then a blank line that parts it from the next block; every
// line ends in CR LF.
std::string log_text(const LogBlock& block) {
    std::string text = block.time + " " + block.command + "\r\n";
    for (const LogFile& file : block.files) {
        text += "  " + file_line(file) + "\r\n";
    }
    if (block.files.empty()) {
        text += "  no file changed\r\n";
    }
    for (std::size_t i = 0; i < block.outcome.size(); ++i) {
        text += (i == 0 ? "  outcome: " : "    ") + block.outcome[i] + "\r\n";
    }
    return text + "\r\n";
}

// copy and replace both log as copied; remove, and any value the switch does not name, logs as
// deleted.
LogChange log_change(StepKind kind) {
    switch (kind) {
    case StepKind::write:
        return LogChange::written;
    case StepKind::backup:
        return LogChange::backed_up;
    case StepKind::copy:
    case StepKind::replace:
        return LogChange::copied;
    case StepKind::remove:
        break;
    }
    return LogChange::deleted;
}

namespace {

// Indexed by LogOutcome's value (done, refused, failed), so this order must stay the same as the
// enum's.
const char* const verdicts[] = {"done", "refused; nothing changed",
                                "failed; the files changed were put back"};

// Splits on LF into separate outcome lines: "a\n\nb" gives "a", "", "b"; a trailing LF adds no
// empty line, empty text adds nothing, and a CR is kept.
void add_lines(std::vector<std::string>* lines, const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines->push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
}

// The log's bytes now; false when there is a log that cannot be read (or a folder of its name).
bool current_log(const FilePath& panel_folder, FilePath* log, std::string* bytes,
                 std::string* error) {
    const FilePath found = find_child(panel_folder, setup_log_name, FileKind::file);
    *log = found.empty() ? panel_folder / setup_log_name : found;
    if (found.empty()) {
        if (!find_child(panel_folder, setup_log_name, FileKind::folder).empty()) {
            *error = shown(*log) + " is a folder, where engine_setup keeps its log";
            return false;
        }
        return true;
    }
    // A log larger than setup_log_max_bytes counts as readable but empty, so the block written
    // next starts it anew; any other failed read returns false.
    switch (read_file(found, setup_log_max_bytes, bytes, error)) {
    case ReadResult::ok:
        return true;
    case ReadResult::too_large:
        bytes->clear(); // started again
        return true;
    default:
        return false;
    }
}

} // namespace

namespace {

bool is_backup_name(const std::string& name) {
    return name.size() > 4 && same_name(name.substr(name.size() - 4), ".bak");
}

// A log begun anew (none there, or one that cannot be read whole started again) where engine_setup
// has left backups before writes down every module already in the folder, engine_start.gau and
// its backups, as of no owner known: a later remove must not take them for the user's. With no
// backup of engine_setup's there, it has never changed the folder: what is there is the user's.
void add_found(LogBlock* block, const FilePath& panel_folder) {
    std::vector<FolderEntry> entries;
    list_folder(panel_folder, &entries);
    // A file counts as engine_setup's backup only when its name ends in .bak and holds
    // engine_start in any case.
    const auto has_backup = std::any_of(entries.begin(), entries.end(), [](const FolderEntry& e) {
        std::string lower = e.name;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return !e.folder && is_backup_name(e.name) &&
               lower.find("engine_start") != std::string::npos;
    });
    if (!has_backup) {
        return;
    }
    // Sorted by name so that the found lines come in the same order on every run.
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    const std::string name(module_name);
    for (const FolderEntry& entry : entries) {
        std::string bytes, error;
        // Takes module_name itself and names that begin with it and end in .bak; a file that
        // cannot be read whole within gau_max_bytes is left out without a word.
        if (!entry.folder && entry.name.size() >= name.size() &&
            same_name(entry.name.substr(0, name.size()), name) &&
            (entry.name.size() == name.size() || is_backup_name(entry.name)) &&
            read_file(panel_folder / path_from_utf8(entry.name), gau_max_bytes, &bytes, &error) ==
                ReadResult::ok) {
            block->files.push_back(
                {LogChange::found, panel_folder / path_from_utf8(entry.name), found_sign(bytes)});
        }
    }
}

} // namespace

void plan_log(ChangePlan* plan, const std::string& command, const FilePath& panel_folder,
              const std::vector<Words>& said) {
    if (plan->steps.empty()) {
        return;
    }
    LogBlock block{log_time(), command, {}, {verdicts[0]}};
    for (const Words& line : said) {
        add_lines(&block.outcome, worded(line));
    }
    if (read_setup_record(panel_folder).state != RecordState::read) {
        add_found(&block, panel_folder);
    }
    for (const FileStep& step : plan->steps) {
        // Only the module copied in gets a sign (its module_sign), which is the record the owner
        // rule reads.
        block.files.push_back({log_change(step.kind), step.path,
                               step.role == StepRole::module_in ? module_sign(step.bytes) : ""});
        for (const Words& line : step_words(step, Tense::done)) {
            add_lines(&block.outcome, worded(line));
        }
    }
    for (const Note& note : plan->notes_after) {
        add_lines(&block.outcome, worded(note_words(note)));
    }
    FilePath log;
    std::string bytes, error;
    if (!current_log(panel_folder, &log, &bytes, &error)) {
        // A log that cannot be read now would not be written either.
        plan->refusal.kind = RefusalKind::log_unreadable;
        plan->refusal.said = error;
        return;
    }
    // existed and before (the log's bytes so far) are what undoing the step needs; the new bytes
    // are those old bytes with this block appended.
    const bool existed = file_kind(log) == FileKind::file;
    add_step(plan, StepKind::write, StepRole::log, log, bytes + log_text(block), existed, bytes);
}

bool log_refusal(const std::string& command, const FilePath& panel_folder, LogOutcome outcome,
                 const std::vector<Words>& said, std::string* error) {
    // With no log file there, nothing is written and the call still returns true.
    if (find_child(panel_folder, setup_log_name, FileKind::file).empty()) {
        return true;
    }
    LogBlock block{log_time(), command, {}, {verdicts[static_cast<int>(outcome)]}};
    for (const Words& line : said) {
        add_lines(&block.outcome, worded(line));
    }
    return append_log(panel_folder, block, error);
}

bool append_log(const FilePath& panel_folder, const LogBlock& block, std::string* error) {
    FilePath log;
    std::string text;
    // current_log fails first for a log that cannot be read, or for a folder in its place, so
    // nothing is written over either.
    return current_log(panel_folder, &log, &text, error) &&
           write_file_whole(log, text + log_text(block), error);
}

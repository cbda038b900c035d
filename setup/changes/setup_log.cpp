#include "setup/changes/setup_log.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>

namespace {

// A log larger than this is started again rather than read whole into memory.
constexpr std::size_t log_max_bytes = 8u << 20;

std::string file_line(const LogFile& file) {
    const char* words[] = {"written: ", "copied: ", "deleted: ", "backed up: "};
    return words[static_cast<int>(file.change)] + shown(file.path) +
           (file.sign.empty() ? "" : " (" + file.sign + ")");
}

// FNV-1a, 64 bits: enough to tell one module's bytes from another's.
std::uint64_t checksum(const std::string& bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return hash;
}

} // namespace

std::string log_time() {
    const std::time_t now = std::time(nullptr);
    char text[32] = "";
    if (const std::tm* local = std::localtime(&now)) {
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", local);
    }
    return text;
}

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

std::string module_sign(const std::string& bytes) {
    char hex[24];
    std::snprintf(hex, sizeof hex, "%016" PRIx64, checksum(bytes));
    return "engine_setup's module: " + std::to_string(bytes.size()) + " bytes, checksum " + hex;
}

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

const char* const verdicts[] = {"done", "refused; nothing changed",
                                "failed; the files changed were put back"};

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
    switch (read_file(found, log_max_bytes, bytes, error)) {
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

bool module_from_setup(const FilePath& panel_folder, const std::string& bytes) {
    const FilePath log = find_child(panel_folder, setup_log_name, FileKind::file);
    std::string text, error;
    if (log.empty() || read_file(log, log_max_bytes, &text, &error) != ReadResult::ok) {
        return false; // no record: the module counts as the user's
    }
    const std::string sign = "(" + module_sign(bytes) + ")\r\n";
    return text.find(sign) != std::string::npos;
}

void plan_log(ChangePlan* plan, const std::string& command, const FilePath& panel_folder,
              const std::vector<Words>& said) {
    if (plan->steps.empty()) {
        return;
    }
    LogBlock block{log_time(), command, {}, {verdicts[0]}};
    for (const Words& line : said) {
        add_lines(&block.outcome, worded(line));
    }
    for (const FileStep& step : plan->steps) {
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
    const bool existed = file_kind(log) == FileKind::file;
    add_step(plan, StepKind::write, StepRole::log, log, bytes + log_text(block), existed, bytes);
}

bool log_refusal(const std::string& command, const FilePath& panel_folder, LogOutcome outcome,
                 const std::vector<Words>& said, std::string* error) {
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
    return current_log(panel_folder, &log, &text, error) &&
           write_file_whole(log, text + log_text(block), error);
}

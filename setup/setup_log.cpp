/*
 * Builds and appends the blocks of engine_setup.log. log_run turns a run's outcome and what it
 * said into a LogBlock for append_log. It asks for the log to be created only for a done run that
 * changed files. append_log reads the present log whole and writes it back with the block after
 * it.
 */
#include "setup/setup_log.h"

#include <ctime>

namespace {

// A log larger than this is started again rather than read whole into memory.
constexpr std::size_t log_max_bytes = 8u << 20;

std::string file_line(const LogFile& file) {
    // Indexed by LogChange, so the words follow its order: written, copied, deleted, backed_up.
    const char* words[] = {"written: ", "copied: ", "deleted: ", "backed up: "};
    return words[static_cast<int>(file.change)] + shown(file.path);
}

} // namespace

std::string log_time() {
    const std::time_t now = std::time(nullptr);
    // Starts empty, so a time that cannot be converted gives an empty string.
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

void log_run(const std::string& command, const SetupPath& panel_folder,
             const std::vector<LogFile>& changed, LogOutcome outcome, const std::string& said,
             std::string* out) {
    // Indexed by LogOutcome in its order: done, refused, failed.
    const char* verdicts[] = {"done", "refused; nothing changed",
                              "failed; the files changed were put back"};
    LogBlock block{log_time(), command, changed, {verdicts[static_cast<int>(outcome)]}};
    // Each line of said becomes one outcome line, and a final newline adds no empty one: "a\nb\n"
    // gives "a" and "b".
    for (std::size_t at = 0; at < said.size();) {
        const std::size_t end = said.find('\n', at);
        block.outcome.push_back(said.substr(at, end - at));
        at = end == std::string::npos ? said.size() : end + 1;
    }
    std::string error;
    if (!append_log(panel_folder, block, outcome == LogOutcome::done && !changed.empty(), &error)) {
        *out += "could not add to " + shown(panel_folder / setup_log_name) + ": " + error + "\n";
    }
}

bool append_log(const SetupPath& panel_folder, const LogBlock& block, bool create,
                std::string* error) {
    const SetupPath found = find_child(panel_folder, setup_log_name, FileKind::file);
    if (found.empty() && !create) {
        return true;
    }
    const SetupPath log = found.empty() ? panel_folder / setup_log_name : found;
    std::string text;
    if (!found.empty()) {
        // A log over 8 MiB is begun again with just this block. A failed read stops the append, so
        // the log is not overwritten.
        switch (read_file(log, log_max_bytes, &text, error)) {
        case ReadResult::ok:
            break;
        case ReadResult::too_large:
            text.clear();
            break;
        default:
            return false;
        }
    }
    return write_file_whole(log, text + log_text(block), error);
}

/*
 * Finds the numbered backups of a file, adds a plan step keeping a file's bytes under a free
 * backup name unless some backup already holds them, and gathers the backups to name for the user
 * after a change. keep_backup uses backups_of both for the content match and for the last number,
 * and new_backup to step past names taken by other files or folders. name_backups lists only the
 * existing backups that the panel folder's setup record says were made, plus this plan's own.
 */
#include "setup/commands/backups.h"

#include <algorithm>

#include "aircraft/command_reads.h"
#include "aircraft/names.h"

namespace {

// A name for a new backup after the last one, taken by no file or folder in any case.
FilePath new_backup(const FilePath& folder, const std::string& name, long last) {
    // Counts up from the number after the last backup until neither a file nor a folder has the
    // name: with last 0 it tries name.bak, and if a folder named name.bak exists, name.2.bak.
    for (long number = last + 1;; ++number) {
        const std::string file = name + (number == 1 ? "" : "." + std::to_string(number)) + ".bak";
        if (find_child(folder, file, FileKind::file).empty() &&
            find_child(folder, file, FileKind::folder).empty()) {
            return folder / path_from_utf8(file);
        }
    }
}

// Whether engine_setup's record says it made the backup `path` (a "backed up:" line naming it).
bool backed_up_by_setup(const SetupRecord& record, const FilePath& path) {
    const std::string mark = "  backed up: ";
    const std::string name = shown(path);
    // Each occurrence of the mark is checked. The name runs to the next CRLF, so a mark with no
    // CRLF after it never matches.
    for (std::size_t at = record.text.find(mark); at != std::string::npos;
         at = record.text.find(mark, at + 1)) {
        const std::size_t end = record.text.find("\r\n", at);
        if (end != std::string::npos &&
            same_name(record.text.substr(at + mark.size(), end - at - mark.size()), name)) {
            return true;
        }
    }
    return false;
}

} // namespace

std::vector<std::pair<long, FilePath>> backups_of(const FilePath& folder, const std::string& name) {
    std::vector<std::pair<long, FilePath>> found;
    std::vector<FolderEntry> entries;
    list_folder(folder, &entries);
    for (const FolderEntry& entry : entries) {
        const std::string& n = entry.name;
        if (entry.folder || n.size() < name.size() + 4 ||
            !same_name(n.substr(0, name.size()), name) ||
            !same_name(n.substr(n.size() - 4), ".bak")) {
            continue;
        }
        const std::string middle = n.substr(name.size(), n.size() - name.size() - 4);
        long number = middle.empty() ? 1 : 0;
        // At most nine digits follow the dot, so std::stol cannot overflow even a 32-bit long:
        // ".999999999" gives at most 999,999,999.
        if (middle.size() >= 2 && middle.size() <= 10 && middle[0] == '.' &&
            std::all_of(middle.begin() + 1, middle.end(),
                        [](char c) { return c >= '0' && c <= '9'; })) {
            number = std::stol(middle.substr(1));
        }
        if (number >= 1) {
            found.push_back({number, folder / path_from_utf8(n)});
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

FilePath keep_backup(ChangePlan* plan, StepRole first, StepRole later, const FilePath& file,
                     const std::string& backup_name, const std::string& current,
                     const std::string* result) {
    const auto backups = backups_of(file.parent_path(), backup_name);
    for (const auto& [number, path] : backups) {
        std::string bytes, error;
        if (read_file(path, gau_max_bytes, &bytes, &error) == ReadResult::ok &&
            (bytes == current || (result != nullptr && bytes == *result))) {
            return path;
        }
    }
    const FilePath backup =
        new_backup(file.parent_path(), backup_name, backups.empty() ? 0 : backups.back().first);
    // Only a name exactly four characters longer than backup_name is the first backup: "x.bak"
    // takes role first, while "x.2.bak" takes later.
    const bool is_first = backup.filename().u8string().size() == backup_name.size() + 4;
    add_step(plan, StepKind::backup, is_first ? first : later, backup, current, false, "").source =
        file;
    return backup;
}

std::string panel_backup_name(const PanelTarget& target) {
    return target.cfg.filename().u8string() + ".engine_start";
}

void name_backups(ChangePlan* plan, const PanelTarget& target, const FilePath& gau) {
    const SetupRecord record = read_setup_record(target.folder);
    std::vector<FilePath> list, users;
    for (const FileStep& step : plan->steps) {
        // Sources of steps in the two module_out roles go into the users_copy note and are kept
        // out of the left_behind list.
        if (step.role == StepRole::module_out_other || step.role == StepRole::module_out_unknown) {
            users.push_back(step.source);
        }
    }
    auto add = [&](const FilePath& path) {
        if (std::find(users.begin(), users.end(), path) == users.end() &&
            std::find(list.begin(), list.end(), path) == list.end()) {
            list.push_back(path);
        }
    };
    for (const auto& [name, folder] : {std::pair{panel_backup_name(target), target.folder},
                                       std::pair{gau.filename().u8string(), target.folder}}) {
        for (const auto& [number, path] : backups_of(folder, name)) {
            // An existing backup is listed only when the record names it. This plan's backups are
            // added below without that check, and add drops any path already listed.
            if (backed_up_by_setup(record, path)) {
                add(path);
            }
        }
    }
    for (const FileStep& step : plan->steps) {
        if (step.kind == StepKind::backup) {
            add(step.path);
        }
    }
    if (!list.empty()) {
        plan->notes_after.push_back({NoteKind::left_behind, list, ""});
    }
    if (!users.empty()) {
        plan->notes_after.push_back({NoteKind::users_copy, users, ""});
    }
}

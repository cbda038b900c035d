/*
 * Reads, writes and deletes files whole, built from the steps declared beside it, each counted by
 * file_fault so that a test can make it fail. write_whole creates a temporary file under the first
 * free name, writes, flushes and closes it, and only then replaces the target. Any failure removes
 * the temporary file it made.
 */
#include "files/file_io.h"

#include <cerrno>

FileFaults file_faults = {0, 0};

bool file_fault() {
    // With fail_at 0 the count starts at 1 and never meets it, so nothing fails; with fail_at 2
    // the second step taken fails.
    return ++file_faults.steps == file_faults.fail_at;
}

FilePath temporary_path(const FilePath& target, unsigned number) {
    FilePath temp = target;
    // For a target a.cfg, number 0 gives a.cfg.engine_start.tmp and number 3 gives
    // a.cfg.engine_start.3.tmp.
    temp += number == 0 ? ".engine_start.tmp" : ".engine_start." + std::to_string(number) + ".tmp";
    return temp;
}

std::FILE* create_temporary(const FilePath& target, FilePath* temp) {
    // Enough names for any folder a person fills by hand; past them the folder is refused.
    constexpr unsigned names = 1000;
    for (unsigned number = 0; number < names; ++number) {
        *temp = temporary_path(target, number);
        // Cleared so that a failure which sets no errno ends the search instead of passing for
        // EEXIST.
        errno = 0;
        if (std::FILE* file = open_new_file(*temp)) {
            return file;
        }
        // Only a name already taken moves on to the next number; any other failure ends the search
        // at once.
        if (errno != EEXIST) {
            break;
        }
    }
    temp->clear();
    return nullptr;
}

namespace {

// The failure of `step`, taken just after it.
WriteOutcome failure(WriteStep step) {
    // A step that left errno at 0 reports EIO, so a failed outcome always carries a nonzero error.
    return {step, errno != 0 ? errno : EIO, file_error()};
}

// Takes one step of write_whole (a fault for the tests counts it first).
template <typename Step> WriteOutcome take(WriteStep step, Step&& run) {
    clear_file_error();
    // The fault is counted first, and && keeps a faulted step from running at all.
    return !file_fault() && run() ? WriteOutcome{} : failure(step);
}

} // namespace

ReadResult read_whole(const FilePath& path, std::size_t limit, std::string* bytes,
                      unsigned long* code) {
    bytes->clear();
    clear_file_error();
    std::FILE* file = open_file(path, "rb");
    if (file == nullptr) {
        *code = file_error();
        return errno == ENOENT ? ReadResult::missing : ReadResult::failed;
    }
    ReadResult result = ReadResult::ok;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        // Checked before appending: a file of exactly limit bytes is ok, and one more byte gives
        // too_large.
        if (bytes->size() + got > limit) {
            result = ReadResult::too_large;
            break;
        }
        bytes->append(buffer, got);
    }
    // The loop ends on end of file and on a read error alike; ferror tells the two apart.
    if (result == ReadResult::ok && std::ferror(file)) {
        *code = file_error();
        result = ReadResult::failed;
    }
    std::fclose(file);
    if (result != ReadResult::ok) {
        bytes->clear();
    }
    return result;
}

WriteOutcome write_whole(const FilePath& target, std::string_view bytes) {
    FilePath temp;
    std::FILE* file = nullptr;
    WriteOutcome outcome = take(
        WriteStep::create, [&] { return (file = create_temporary(target, &temp)) != nullptr; });
    if (file == nullptr) {
        return outcome;
    }
    outcome = take(WriteStep::write, [&] {
        return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    });
    if (outcome.failed == WriteStep::none) {
        outcome = take(WriteStep::flush, [&] { return flush_file(file); });
    }
    clear_file_error();
    // Closing runs even after a failed step so the handle is released, but only a first failure is
    // kept.
    if (std::fclose(file) != 0 && outcome.failed == WriteStep::none) {
        outcome = failure(WriteStep::write); // what was kept back could not be written
    }
    if (outcome.failed == WriteStep::none) {
        outcome = take(WriteStep::replace, [&] { return replace_file(temp, target); });
    }
    if (outcome.failed != WriteStep::none) {
        remove_file(temp); // the one made above, never a file that was there before
    }
    return outcome;
}

bool erase_file(const FilePath& path, unsigned long* code) {
    clear_file_error();
    if (!file_fault() && delete_file_step(path)) {
        return true;
    }
    *code = file_error();
    return false;
}

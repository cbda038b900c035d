#include "files/file_io.h"

#include <cerrno>

FileFaults file_faults = {0, 0};

bool file_fault() {
    return ++file_faults.steps == file_faults.fail_at;
}

std::string shown(const FilePath& path) {
    return path.u8string();
}

FilePath path_from_utf8(std::string_view text) {
    return std::filesystem::u8path(text.begin(), text.end());
}

FilePath temporary_path(const FilePath& target) {
    FilePath temp = target;
    temp += ".engine_start.tmp";
    return temp;
}

FilePath beside_program(std::string_view name) {
    return program_path().parent_path() / path_from_utf8(name);
}

namespace {

// The failure of `step`, taken just after it.
WriteOutcome failure(WriteStep step) {
    return {step, errno != 0 ? errno : EIO, file_error()};
}

// Takes one step of write_whole (a fault for the tests counts it first).
template <typename Step> WriteOutcome take(WriteStep step, Step&& run) {
    clear_file_error();
    return !file_fault() && run() ? WriteOutcome{} : failure(step);
}

} // namespace

WriteOutcome write_whole(const FilePath& target, std::string_view bytes) {
    const FilePath temp = temporary_path(target);
    std::FILE* file = nullptr;
    WriteOutcome outcome =
        take(WriteStep::create, [&] { return (file = open_file(temp, "wb")) != nullptr; });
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
    if (std::fclose(file) != 0 && outcome.failed == WriteStep::none) {
        outcome = failure(WriteStep::write); // what was kept back could not be written
    }
    if (outcome.failed == WriteStep::none) {
        outcome = take(WriteStep::replace, [&] { return replace_file(temp, target); });
    }
    if (outcome.failed != WriteStep::none) {
        remove_file(temp);
    }
    return outcome;
}

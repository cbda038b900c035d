/*
 * Wraps the files/ read, write and delete calls and turns each failure code into a sentence: a
 * trouble the user can act on gets trouble_words, anything else the system's own message.
 */
#include "aircraft/file_words.h"

namespace {

// "cannot read X: why", the why in our words for a trouble the user can do something about.
std::string failed(const char* what, const FilePath& path, unsigned long code) {
    // The code is classified against this path; only FileTrouble::other falls back to
    // system_words.
    const FileTrouble trouble = failure_trouble(path, code);
    return std::string(what) + " " + shown(path) + ": " +
           (trouble != FileTrouble::other ? trouble_words(trouble) : system_words(code));
}

} // namespace

std::string trouble_words(FileTrouble trouble) {
    switch (trouble) {
    case FileTrouble::read_only:
        return "the file is read-only (clear Read-only in its Properties, or leave it as it is)";
    case FileTrouble::in_use:
        return "in use: close the simulator, or the program that has it open, and run again";
    case FileTrouble::denied:
        return "access denied: Windows protects this folder (below Program Files, for one); run "
               "engine_setup from a command prompt opened as administrator (right-click Command "
               "Prompt, Run as administrator)";
    // none and other have no advice of their own and end with the generic wording below.
    case FileTrouble::none:
    case FileTrouble::other:
        break;
    }
    return "it cannot be written";
}

ReadResult read_file(const FilePath& path, std::size_t limit, std::string* bytes,
                     std::string* error) {
    unsigned long code = 0;
    const ReadResult result = read_whole(path, limit, bytes, &code);
    // too_large sets no error, so the caller words it itself, as load_panel and read_cfg do; ok
    // leaves error untouched.
    if (result == ReadResult::missing || result == ReadResult::failed) {
        *error = failed("cannot read", path, code);
    }
    return result;
}

bool write_file_whole(const FilePath& target, std::string_view bytes, std::string* error,
                      FileTrouble* trouble) {
    const WriteOutcome outcome = write_whole(target, bytes);
    if (outcome.failed == WriteStep::none) {
        return true;
    }
    if (trouble != nullptr) {
        *trouble = failure_trouble(target, outcome.code);
    }
    *error = failed(outcome.failed == WriteStep::create ? "cannot write a new file in the folder of"
                                                        : "cannot write",
                    target, outcome.code);
    return false;
}

bool delete_file(const FilePath& path, std::string* error, FileTrouble* trouble) {
    unsigned long code = 0;
    if (erase_file(path, &code)) {
        return true;
    }
    // trouble is optional; the message is written either way.
    if (trouble != nullptr) {
        *trouble = failure_trouble(path, code);
    }
    *error = failed("cannot delete", path, code);
    return false;
}

/*
 * Turns the words after the program's name into SetupOptions and a SetupLine verdict, and builds
 * the usage text from the same option and command tables. parse_setup_line first mends stray
 * quotes with forgive_quotes and looks for a help word anywhere. It then sorts options from plain
 * words, setting SetupOptions fields through the member pointers in setup_option_table. The first
 * plain word must name a command and the second the place, and checks after that refuse options
 * the chosen command would ignore. run_setup maps the verdict to text and an exit code, and hands
 * a run to run_setup_command.
 */
#include "setup/faces/command_line.h"

#include <tuple>

#include "setup/commands/command_table.h"
#include "setup/faces/console_words.h"
#include "aircraft/folder_names.h"

namespace {

// Other spellings of --help: Windows' own, and the short one.
const char* const help_spellings[] = {"-h", "-?", "/?", "/h", "/help"};

// Exact match against the table's names, which begin with "--"; nullptr when nothing matches, so
// "-x" or "/x" is found only if the table spells it that way.
const SetupOptionInfo* find_option(const std::string& name) {
    for (const SetupOptionInfo& option : setup_option_table) {
        if (name == option.name) {
            return &option;
        }
    }
    return nullptr;
}

// Case-sensitive and exact: "/HELP" or "--help=x" is not help.
bool is_help(const std::string& arg) {
    if (arg == "--help") {
        return true;
    }
    for (const char* spelling : help_spellings) {
        if (arg == spelling) {
            return true;
        }
    }
    return false;
}

// Lines of `help` after a column of `width`, the first after `head`.
std::string usage_entry(const std::string& head, std::size_t width, const std::string& help) {
    // A head too long for the column has its help on the lines below.
    std::string out = head + (head.size() < width ? std::string(width - head.size(), ' ')
                                                  : "\n" + std::string(width, ' '));
    // Each newline in `help` starts a new line indented by `width` spaces. For example, head "
    // check" (7 characters), width 12 and help "a\nb" give "  check" plus 5 spaces, "a\n", then 12
    // spaces and "b\n". The last piece is cut with npos, so the rest of `help` is taken whole.
    for (std::size_t at = 0;;) {
        const std::size_t end = help.find('\n', at);
        out += help.substr(at, end - at) + "\n";
        if (end == std::string::npos) {
            return out;
        }
        out += std::string(width, ' ');
        at = end + 1;
    }
}

// The names of the commands that change files, "install or remove".
std::string changing_commands() {
    // The changing commands are counted first so each separator is known when its name is added.
    std::string names;
    std::size_t left = 0;
    for (const SetupCommandInfo& info : setup_commands) {
        left += info.changes_files ? 1 : 0;
    }
    for (const SetupCommandInfo& info : setup_commands) {
        if (info.changes_files) {
            // `left` is now how many names still follow: more than one gives ", ", one gives " or
            // ", none ends the list. With three commands a, b and c this yields "a, b or c".
            --left;
            names += std::string(info.name) + (left > 1 ? ", " : left == 1 ? " or " : "");
        }
    }
    return names;
}

// Windows' own rules read "C:\My Plane\" as the path C:\My Plane" and, when more follows,
// take the rest of the line into the same argument. No path holds a quote: what comes before
// it is the path, and what comes after it the further arguments.
std::vector<std::string> forgive_quotes(const std::vector<std::string>& args) {
    std::vector<std::string> out;
    for (const std::string& arg : args) {
        // Only the first quote matters: the text before it stays one argument, spaces and all, and
        // the text after it is split again.
        const std::size_t quote = arg.find('"');
        if (quote == std::string::npos) {
            out.push_back(arg);
            continue;
        }
        // A word that begins with the quote has nothing before it to keep.
        if (quote > 0) {
            out.push_back(arg.substr(0, quote));
        }
        std::string word;
        // Going one past the end, and reading that position as a space, flushes the last word.
        // Example: `C:\My Plane" --all` becomes "C:\My Plane" and "--all"; further quotes are
        // dropped.
        for (std::size_t i = quote + 1; i <= arg.size(); ++i) {
            const char c = i < arg.size() ? arg[i] : ' ';
            if (c == ' ' || c == '\t') {
                if (!word.empty()) {
                    out.push_back(word);
                }
                word.clear();
            } else if (c != '"') {
                word += c;
            }
        }
    }
    return out;
}

// A word that starts with "/" is an option written as Windows programs write theirs when the
// rest names no deeper path and nothing of that name is there.
bool slash_option(const std::string& arg) {
    // "/all" counts as an option only when it has no further separator and nothing of that name
    // exists on disk. Even then it reaches find_option as written, so unless the table has that
    // spelling it ends in unknown_option's hint.
    return arg.size() > 1 && arg[0] == '/' && arg.find_first_of("/\\", 1) == std::string::npos &&
           file_kind(path_from_utf8(arg)) == FileKind::none;
}

std::string unknown_option(const std::string& arg) {
    // The leading "--", or otherwise a single leading "-" or "/", is replaced by "--", and
    // anything from "=" or ":" on is cut. Only words not already written with "--" are looked up,
    // so "/dry-run" gives "unknown option /dry-run (options begin with --: --dry-run)", while
    // "--foo=1" points to --help.
    std::string name = "--" + arg.substr(arg.rfind("--", 0) == 0 ? 2 : 1);
    name = name.substr(0, name.find_first_of("=:"));
    const SetupOptionInfo* meant = arg.rfind("--", 0) == 0 ? nullptr : find_option(name);
    return "unknown option " + arg +
           (meant != nullptr ? " (options begin with --: " + std::string(meant->name) + ")"
                             : " (engine_setup --help lists the options)");
}

std::string quoted_line(const std::string& command, const std::string& place,
                        const std::vector<std::string>& options) {
    // Rebuilds the line with the place quoted and the options as they were typed, ready to copy.
    std::string line = "engine_setup " + command + " \"" + place + "\"";
    for (const std::string& option : options) {
        line += " " + option;
    }
    return line;
}

} // namespace

std::string setup_usage() {
    // Commands are given a 12-column head and options an 18-column one; an option that takes a
    // value shows its value name after the option's name.
    std::string out = "usage: engine_setup COMMAND PLACE [options]\n";
    for (const SetupCommandInfo& info : setup_commands) {
        out += usage_entry(std::string("  ") + info.name, 12, info.help);
    }
    out += "PLACE is the aircraft folder, one of its panel folders, or a panel.cfg; a path\n"
           "with spaces goes in double quotes.\n"
           "Options:\n";
    for (const SetupOptionInfo& option : setup_option_table) {
        out += usage_entry(std::string("  ") + option.name +
                               (option.value != nullptr ? std::string(" ") + option.value : ""),
                           18, option.help);
    }
    return out + "Exit code: 0 done (check: the gauge will load and FSUIPC is there), 1 not,\n"
                 "2 a wrong command line.\n"
                 "Started by a double click on Windows, it asks for the aircraft folder and works\n"
                 "through dialogs.\n";
}

SetupLine parse_setup_line(const std::vector<std::string>& given, SetupOptions* options,
                           std::string* error) {
    // Quotes are mended before anything else, so a help word swallowed into a quoted argument is
    // still seen.
    const std::vector<std::string> args = forgive_quotes(given);
    for (const std::string& arg : args) {
        // Help wins over every mistake on the line, including unknown options.
        if (is_help(arg)) {
            return SetupLine::help;
        }
    }
    std::vector<std::string> words, written_options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone character (so "-" too), or a word not taken for an option, is a plain word: the
        // command or the place.
        if (arg.size() < 2 || (arg[0] != '-' && !slash_option(arg))) {
            words.push_back(arg);
            continue;
        }
        // "=" splits only "--" options; "-x=1" is looked up whole and is refused.
        const std::size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
        const SetupOptionInfo* option = find_option(arg.substr(0, equals));
        // A switch given a value with "=" is refused just like an unknown name.
        if (option == nullptr || (option->value == nullptr && equals != std::string::npos)) {
            *error = unknown_option(arg);
            return SetupLine::mistake;
        }
        // Options are kept as typed so that quoted_line can repeat them.
        written_options.push_back(arg);
        // An entry with `flag` set is a switch: giving it again keeps it true.
        if (option->flag != nullptr) {
            options->*option->flag = true;
            continue;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken as the value whatever it looks like, so in "--window
            // --all" the value is "--all"; it is appended to the written option as well.
            value = args[++i];
            written_options.back() += " " + value;
        }
        // This is empty when the option is the last argument, or when it was written as "--name=".
        if (value.empty()) {
            *error = std::string(option->name) + " needs a value";
            return SetupLine::mistake;
        }
        // A repeated text option keeps the last value given.
        options->*option->text = value;
    }
    // no_command makes run_setup print the usage after the error.
    if (words.empty()) {
        *error = "no command given";
        return SetupLine::no_command;
    }
    const SetupCommandInfo* command = find_setup_command(words[0]);
    if (command == nullptr) {
        std::string names;
        for (const SetupCommandInfo& info : setup_commands) {
            names += (names.empty() ? "" : ", ") + std::string(info.name);
        }
        *error = "unknown command " + words[0] + " (" + names + ")";
        return SetupLine::no_command;
    }
    if (words.size() == 1) {
        *error = "give the place after " + words[0] +
                 ": the aircraft folder, one of its panel folders, or a panel.cfg";
        return SetupLine::no_command;
    }
    // Example: `install C:\My Plane --all` gives the words install, C:\My and Plane; the error
    // counts 2 words and suggests engine_setup install "C:\My Plane" --all.
    if (words.size() > 2) {
        // One path cut at its spaces, as a console cuts what is not in quotes.
        std::string place = words[1];
        for (std::size_t i = 2; i < words.size(); ++i) {
            place += " " + words[i];
        }
        *error = "one place after " + words[0] + ", and this is " +
                 std::to_string(words.size() - 1) +
                 " words: for a path with spaces, put the path in double quotes:\n  " +
                 quoted_line(words[0], place, written_options);
        return SetupLine::mistake;
    }
    // These are filled in before the checks below, so a mistake can leave `options` partly set;
    // run_setup then ignores them.
    options->command = command->command;
    options->place = words[1];
    // --dry-run is accepted only by commands marked changes_files.
    if (options->dry_run && !command->changes_files) {
        *error = "--dry-run goes with " + changing_commands() + " (" + command->name +
                 " changes nothing)";
        return SetupLine::mistake;
    }
    // An option for one command only, given to another, would be silently ignored.
    for (const auto& [given, goes_with, option] :
         {std::tuple{options->replace_newer, SetupCommand::install, "--replace-newer"},
          std::tuple{options->remove_any_module, SetupCommand::remove, "--remove-any-module"}}) {
        // Each tuple pairs an option's value with the one command it belongs to.
        if (given && command->command != goes_with) {
            *error = std::string(option) + " goes with " + setup_command_info(goes_with).name;
            return SetupLine::mistake;
        }
    }
    if (options->all && !options->panel.empty()) {
        *error = "--panel and --all do not go together";
        return SetupLine::mistake;
    }
    return SetupLine::run;
}

// help returns setup_done with only the usage. mistake prints only the error, and no_command
// prints the error followed by the usage; both return setup_wrong_command.
int run_setup(const std::vector<std::string>& args, std::string* out) {
    SetupOptions options;
    std::string error;
    switch (parse_setup_line(args, &options, &error)) {
    case SetupLine::run:
        return run_setup_command(options, out);
    case SetupLine::help:
        *out += setup_usage();
        return setup_done;
    case SetupLine::mistake:
        *out += "engine_setup: " + error + "\n";
        return setup_wrong_command;
    case SetupLine::no_command:
        break;
    }
    *out += "engine_setup: " + error + "\n" + setup_usage();
    return setup_wrong_command;
}

// engine_setup's console program on Windows: the wide command line in (as UTF-8), what it did out
// (to the console in its own characters, or as UTF-8 into a pipe or file). Started by a double
// click, with no arguments and a console of its own, it works through dialogs instead, and lets go
// of that console first: its window would stand empty behind them.
#include "setup/faces/command_line.h"
#include "setup/faces/dialogs_win32.h"
#include "files/console.h"
#include "files/program.h"

int main(int argc, char** argv) {
    std::vector<std::string> args = program_arguments(argc, argv);
    if (args.size() == 1 && console_is_own()) {
        leave_own_console();
        return run_double_click(windows_dialogs(), "");
    }
    args.erase(args.begin(), args.begin() + (args.empty() ? 0 : 1)); // the program's own name
    std::string out;
    const int code = run_setup(args, &out);
    write_out(out, code == setup_wrong_command);
    return code;
}

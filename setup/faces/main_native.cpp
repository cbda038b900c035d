// engine_setup's console program: the command line in, what it did out.
#include "setup/faces/command_line.h"
#include "files/console.h"
#include "files/program.h"

int main(int argc, char** argv) {
    std::vector<std::string> args = program_arguments(argc, argv);
    args.erase(args.begin(), args.begin() + (args.empty() ? 0 : 1)); // the program's own name
    std::string out;
    const int code = run_setup(args, &out);
    write_out(out, code == setup_wrong_command);
    return code;
}

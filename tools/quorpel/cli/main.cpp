/*
 * Parses the arguments, answers help, version and usage errors at once, and hands checks and
 * conversions to Check or Run with a Console on the standard streams. The returned value is the
 * exit status that the help text lists, so the two must change together.
 */
#include "tools/quorpel/cli/arguments.h"
#include "tools/quorpel/cli/check.h"
#include "tools/quorpel/cli/console.h"
#include "tools/quorpel/cli/run.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    using namespace quorpel;
    Command command = ParseArguments(std::span<const char* const>(argv, static_cast<size_t>(argc)));
    switch (command.action) {
    case Command::Action::Help:
        std::printf("quorpel splits RealMedia files (.rm, .rmvb) and repairs damaged ones.\n\n%s\n"
                    "Exit status: 0 written, 1 input cannot be used, 2 usage, 3 output cannot be "
                    "written,\n4 the tool failed (out of memory). With --check: 0 every FILE "
                    "intact, 1 one unusable,\n5 one damaged (and none unusable): a repair can "
                    "use it.\n",
                    Usage().c_str());
        return kExitOk;
    case Command::Action::Version:
        std::printf("quorpel %s\n", QUORPEL_VERSION);
        return kExitOk;
    case Command::Action::Usage:
        // The problem comes without a line end, so the format adds it; the usage text brings its
        // own. Both go to stderr, which leaves stdout empty.
        std::fprintf(stderr, "%s\n%s", command.problem.c_str(), Usage().c_str());
        return kExitUsage;
    case Command::Action::Convert:
    case Command::Action::Check:
        break;
    }
    Console console(stdout, stderr);
    try {
        if (command.action == Command::Action::Check) return Check(command.files, console);
        return Run(command, console);
    } catch (...) {
        // Called inside the handler because std::current_exception is null once no exception is
        // being handled.
        return ReportFailure(std::current_exception(), console);
    }
}

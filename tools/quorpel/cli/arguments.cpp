/*
 * Turns the command line into a Command and builds the usage text. Both read the mode table
 * kModeOptions, so the forms accepted and the forms shown agree. Parsing prints nothing: an error
 * comes back as a Command whose action is Usage and whose problem says what is wrong.
 */
#include "tools/quorpel/cli/arguments.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace quorpel {

namespace {
// Where the purpose of each form starts in the usage text.
constexpr size_t kPurposeColumn = 32;
} // namespace

std::string Usage() {
    std::string usage;
    for (const auto& m : kModeOptions) {
        std::string form = "quorpel " + std::string(m.option) + " INPUT -W OUTPUT";
        // Keeps at least one space before the purpose when a form is too long for the column: a
        // form of 28 characters grows to 32, one of 32 to 33.
        form.resize(std::max(form.size() + 1, kPurposeColumn), ' ');
        // The seven spaces are as wide as "usage: ", so the later forms line up under the first.
        usage += (usage.empty() ? "usage: " : "       ") + form + std::string(m.purpose) + "\n";
    }
    std::string check = "quorpel --check FILE...";
    check.resize(kPurposeColumn, ' ');
    usage += "       " + check + "tell whether each FILE is intact, damaged or unusable\n";
    usage += "       quorpel -h | --help | --version\n";
    const size_t modes = std::size(kModeOptions);
    std::string names;
    // The separator goes before each name: none for the first, "or" for the last, a comma between,
    // so three names read "A, B or C".
    for (size_t i = 0; i < modes; ++i)
        names += (i == 0           ? ""
                  : i + 1 == modes ? " or "
                                   : ", ") +
                 std::string(kModeOptions[i].longOption);
    return usage + "The three modes may also be written " + names + ", in this order.\n";
}

namespace {

// The action keeps its default, Usage, which makes main print the problem with the usage text and
// return kExitUsage.
Command Problem(std::string problem) {
    Command command;
    command.problem = "quorpel: " + std::move(problem);
    return command;
}

std::string Quoted(std::string_view argument) {
    return "'" + std::string(argument) + "'";
}

} // namespace

Command ParseArguments(std::span<const char* const> args) {
    // args[0] is the program's own name, so a size of 1 means that nothing was given.
    if (args.size() < 2) return Problem("no mode, INPUT and OUTPUT given");
    const std::string_view first = args[1];
    const auto* mode =
        std::find_if(std::begin(kModeOptions), std::end(kModeOptions), [&](const ModeOption& m) {
            return m.option == first || m.longOption == first;
        });
    if (mode == std::end(kModeOptions)) {
        Command command;
        if (first == "--check") {
            if (args.size() < 3) return Problem("no FILE after '--check'");
            command.action = Command::Action::Check;
            // Everything after --check is taken as a file name, even an argument that starts with
            // a dash.
            command.files.assign(args.begin() + 2, args.end());
            return command;
        }
        if (first == "--help" || first == "-h") command.action = Command::Action::Help;
        if (first == "--version") command.action = Command::Action::Version;
        // Still the default action, so none of the options above matched.
        if (command.action == Command::Action::Usage)
            return Problem((first.starts_with('-') || first.starts_with('+') ? "unknown option "
                                                                             : "no mode before ") +
                           Quoted(first));
        if (args.size() > 2) return Problem("unexpected argument " + Quoted(args[2]));
        return command;
    }
    // The checks go from left to right, so the message names the first thing missing, and no
    // argument is read before the size shows it exists. For example, a mode, INPUT and -W make a
    // size of 4 and end at "no OUTPUT after -W".
    if (args.size() < 3) return Problem("no INPUT after " + Quoted(first));
    if (args.size() < 4) return Problem("no -W OUTPUT after INPUT");
    if (std::string_view(args[3]) != "-W")
        return Problem("expected -W OUTPUT after INPUT, not " + Quoted(args[3]));
    if (args.size() < 5) return Problem("no OUTPUT after -W");
    if (args.size() > 5) return Problem("unexpected argument " + Quoted(args[5]));
    Command command;
    command.mode = mode->mode;
    command.action = Command::Action::Convert;
    command.input = args[2];
    command.output = args[4];
    return command;
}

} // namespace quorpel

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
        form.resize(std::max(form.size() + 1, kPurposeColumn), ' ');
        usage += (usage.empty() ? "usage: " : "       ") + form + std::string(m.purpose) + "\n";
    }
    return usage + "       quorpel --help | --version\n";
}

Command ParseArguments(std::span<const char* const> args) {
    Command command;
    if (args.size() == 2) {
        std::string_view a = args[1];
        if (a == "--help") command.action = Command::Action::Help;
        if (a == "--version") command.action = Command::Action::Version;
        return command;
    }
    if (args.size() != 5 || std::string_view(args[3]) != "-W") return command;
    const auto* mode = std::find_if(std::begin(kModeOptions), std::end(kModeOptions),
                                    [&](const ModeOption& m) { return m.option == args[1]; });
    if (mode == std::end(kModeOptions)) return command;
    command.mode = mode->mode;
    command.action = Command::Action::Convert;
    command.input = args[2];
    command.output = args[4];
    return command;
}

} // namespace quorpel

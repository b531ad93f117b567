#include "tools/quorpel/cli/arguments.h"

#include <string_view>

namespace quorpel {

const char* const kUsage =
    "usage: quorpel +u=y INPUT -W OUTPUT    write OUTPUT holding only INPUT's audio\n"
    "       quorpel +u=q INPUT -W OUTPUT    write OUTPUT holding only INPUT's video\n"
    "       quorpel +u= INPUT -W OUTPUT     repair a damaged or cut-off INPUT into OUTPUT\n"
    "       quorpel --help | --version\n";

Command ParseArguments(std::span<const char* const> args) {
    Command command;
    if (args.size() == 2) {
        std::string_view a = args[1];
        if (a == "--help") command.action = Command::Action::Help;
        if (a == "--version") command.action = Command::Action::Version;
        return command;
    }
    if (args.size() != 5 || std::string_view(args[3]) != "-W") return command;
    std::string_view mode = args[1];
    if (mode == "+u=y")
        command.mode = Mode::Audio;
    else if (mode == "+u=q")
        command.mode = Mode::Video;
    else if (mode == "+u=")
        command.mode = Mode::Repair;
    else
        return command;
    command.action = Command::Action::Convert;
    command.input = args[2];
    command.output = args[4];
    return command;
}

} // namespace quorpel

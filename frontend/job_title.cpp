#include "frontend/job_title.h"

#include "platform/winapi/command_line.h"
#include "tools/quorpel/modes/mode.h"

#include <cctype>

std::string JobNameOf(std::string_view commandLine) {
    const auto arguments = SplitWindowsCommandLine(commandLine);
    if (arguments.size() < 2) return {};
    const std::string& option = arguments[1];
    if (option == quorpel::OptionOf(quorpel::Mode::Audio)) return "demux audio";
    if (option == quorpel::OptionOf(quorpel::Mode::Video)) return "demux video";
    if (option == quorpel::OptionOf(quorpel::Mode::Repair)) return "repair";
    return {};
}

std::optional<int> ProgressOf(std::string_view line) {
    constexpr std::string_view Prefix = "progress:";
    if (!line.starts_with(Prefix)) return std::nullopt;
    const size_t percentSign = line.rfind('%');
    if (percentSign == std::string_view::npos) return std::nullopt;
    size_t digits = percentSign;
    while (digits > 0 && percentSign - digits < 3 &&
           std::isdigit(static_cast<unsigned char>(line[digits - 1])))
        --digits;
    if (digits == percentSign) return std::nullopt;
    return std::stoi(std::string(line.substr(digits, percentSign - digits)));
}

std::string JobTitle(std::string_view caption, const TJobTitleState& state) {
    std::string title(caption);
    if (state.JobName.empty()) return title;
    title += " - " + state.JobName;
    if (state.Running) {
        if (state.Percent) title += " " + std::to_string(*state.Percent) + "%";
        return title;
    }
    switch (state.RunState) {
    case rsFinished:
        return title + (state.ResultCode == 0
                            ? std::string(" - done")
                            : " - failed (exit " + std::to_string(state.ResultCode) + ")");
    case rsStopped:
    case rsTimedOut:
        return title + " - stopped";
    case rsStartFailed:
    case rsPipesFailed:
    case rsProcessFailed:
    case rsRunFailed:
        return title + " - failed (could not run the tool)";
    default:
        return title;
    }
}

TJobProgress JobProgressOf(const TJobTitleState& state) {
    if (state.JobName.empty()) return jpNone;
    if (state.Running) return jpRunning;
    switch (state.RunState) {
    case rsFinished:
        return state.ResultCode == 0 ? jpDone : jpFailed;
    case rsStopped:
    case rsTimedOut:
        return jpNone;
    case rsStartFailed:
    case rsPipesFailed:
    case rsProcessFailed:
    case rsRunFailed:
        return jpFailed;
    default:
        return jpRunning;
    }
}

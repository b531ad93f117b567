#include "frontend/job_title.h"

#include <cctype>
#include <cstdint>

std::string JobNameOf(quorpel::Mode mode) {
    switch (mode) {
    case quorpel::Mode::Audio:
        return "demux audio";
    case quorpel::Mode::Video:
        return "demux video";
    case quorpel::Mode::Repair:
        return "repair";
    }
    return {};
}

std::optional<int> ProgressOf(std::string_view line) {
    constexpr std::string_view Prefix = "progress:";
    if (!line.starts_with(Prefix)) return std::nullopt;
    const size_t percentSign = line.rfind('%');
    if (percentSign == std::string_view::npos) return std::nullopt;
    // Walks back from the last percent sign over at most three digits: "progress: 10% 20%" stops
    // at the space before 20 and gives 20. The limit keeps stoi within range, but the value is not
    // held to 100: "1234%" gives 234. The cast is needed because isdigit is undefined for negative
    // char values.
    size_t digits = percentSign;
    while (digits > 0 && percentSign - digits < 3 &&
           std::isdigit(static_cast<unsigned char>(line[digits - 1])))
        --digits;
    // With no digit before the sign, stoi would throw on the empty text.
    if (digits == percentSign) return std::nullopt;
    return std::stoi(std::string(line.substr(digits, percentSign - digits)));
}

namespace {
// How the job stands, the one reading of the runner's results that the title and the progress
// display both follow.
enum TJobStanding : std::uint8_t { jsNone, jsRunning, jsDone, jsFailedExit, jsStopped, jsNotRun };

// Running is tested before RunState, so the outcome and the exit code count only once the run is
// over.
TJobStanding StandingOf(const TJobTitleState& state) {
    if (state.JobName.empty()) return jsNone;
    if (state.Running) return jsRunning;
    switch (state.RunState) {
    case rsFinished:
        return state.ResultCode == 0 ? jsDone : jsFailedExit;
    case rsStopped:
    case rsTimedOut:
        return jsStopped;
    case rsStartFailed:
    case rsPipesFailed:
    case rsProcessFailed:
    case rsRunFailed:
        return jsNotRun;
    // States without an outcome, rsStarting among them, count as running.
    default:
        return jsRunning;
    }
}
} // namespace

std::string JobTitle(std::string_view caption, const TJobTitleState& state) {
    std::string title(caption);
    const TJobStanding standing = StandingOf(state);
    if (standing == jsNone) return title;
    title += " - " + state.JobName;
    switch (standing) {
    case jsRunning:
        return state.Percent ? title + " " + std::to_string(*state.Percent) + "%" : title;
    case jsDone:
        return title + " - done";
    case jsFailedExit:
        return title + " - failed (exit " + std::to_string(state.ResultCode) + ")";
    case jsStopped:
        return title + " - stopped";
    case jsNotRun:
        return title + " - failed (could not run the tool)";
    case jsNone:
        break;
    }
    return title;
}

TJobProgress JobProgressOf(const TJobTitleState& state) {
    switch (StandingOf(state)) {
    case jsRunning:
        return jpRunning;
    case jsDone:
        return jpDone;
    case jsFailedExit:
    case jsNotRun:
        return jpFailed;
    case jsNone:
    // A stopped job clears the progress display instead of showing a failure.
    case jsStopped:
        break;
    }
    return jpNone;
}

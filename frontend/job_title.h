// What the window's title says of the job: its name, its progress while it runs, and how it
// ended. No window code here.
#pragma once

#include "platform/winapi/winapi.h"
#include "runner/runner_types.h"
#include "tools/quorpel/modes/mode.h"

#include <optional>
#include <string>
#include <string_view>

// "demux audio", "demux video" or "repair".
std::string JobNameOf(quorpel::Mode mode);

// The last percentage of the tool's progress line ("progress: 10% 20% 30%" gives 30); nothing
// for any other line.
std::optional<int> ProgressOf(std::string_view line);

struct TJobTitleState {
    std::string JobName; // empty before the first job
    TRunState RunState = rsStarting;
    bool Running = false;
    DWORD ResultCode = 0;
    std::optional<int> Percent;
};

// "Quorpel Gui - demux audio 40%" while the job runs, then "- done", "- stopped" or
// "- failed (exit N)" after its name; the caption alone before any job.
std::string JobTitle(std::string_view caption, const TJobTitleState& state);

// How the job stands, for a progress display beside the title (the Windows taskbar button).
enum TJobProgress : std::uint8_t { jpNone, jpRunning, jpDone, jpFailed };
TJobProgress JobProgressOf(const TJobTitleState& state);

// A limit that comes from outside (LimitRequested): the run ends as at a limit of its own, the
// program asked to end by -s's signal and, with -k, ended at once if it still runs that long
// after; without -s ended at once.
#pragma once

#include "runner/console_runner.h"
#include "tools/conrun/conrun_options.h"

#include <chrono>
#include <optional>

namespace conrun {

class OutsideLimit {
public:
    OutsideLimit(TConsoleRunner& runner, const Options& options);

    // Main thread, often, while the run goes: takes a limit that came once the program runs, and
    // ends the program when -k's time after it is up.
    void Pass();

    // When -k's time after a limit from outside is up, while it runs.
    std::optional<std::chrono::steady_clock::time_point> NextDue() const { return killAt_; }

    // A limit from outside ended the run.
    bool Reached() const { return reached_; }
    // It had to end the program at once after asking it by -s's signal.
    bool Killed() const { return killed_; }

private:
    TConsoleRunner& runner_;
    std::optional<int> endSignal_;
    std::chrono::milliseconds killAfter_;
    std::optional<std::chrono::steady_clock::time_point> killAt_;
    bool reached_ = false;
    bool killed_ = false;
};

} // namespace conrun

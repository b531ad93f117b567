/*
 * Both calls do nothing; the empty result gives the caller no deadline.
 */
#include "tools/conrun/job_control.h"

namespace conrun {

void WatchJobControl() {}

std::optional<std::chrono::steady_clock::time_point> PassJobControl(DWORD) {
    return std::nullopt;
}

} // namespace conrun

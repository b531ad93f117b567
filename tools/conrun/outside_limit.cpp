/*
 * Turns a limit request into the program's end over repeated Pass calls: the first request seen
 * while the program runs either stops it or sends the signal and sets killAt_, which a later pass
 * acts on.
 */
#include "tools/conrun/outside_limit.h"

#include "tools/conrun/end_requests.h"
#include "tools/conrun/end_signal.h"

namespace conrun {

OutsideLimit::OutsideLimit(TConsoleRunner& runner, const Options& options)
    : runner_(runner), endSignal_(options.endSignal), killAfter_(options.killAfterMs) {}

void OutsideLimit::Pass() {
    if (killAt_ && std::chrono::steady_clock::now() >= *killAt_) {
        // Cleared so that NextDue names no past time and later passes do not stop the program
        // again.
        killAt_.reset();
        killed_ = true;
        runner_.Stop();
    }
    const DWORD processId = runner_.ProcessId();
    // Taken in every pass; one that comes before the program runs waits for it.
    const bool requested = LimitRequested();
    if (reached_ || processId == 0 || !requested) return;
    reached_ = true;
    if (!endSignal_) {
        runner_.Stop();
        return;
    }
    AskProgramToEnd(processId, *endSignal_);
    // With a killAfter_ of 0 no deadline is set, and the program may take as long as it needs.
    if (killAfter_.count() > 0) killAt_ = std::chrono::steady_clock::now() + killAfter_;
}

} // namespace conrun

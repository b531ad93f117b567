// The worker's line delivery: output bytes to lines, each line recorded and handed to the main
// thread, where it reaches the caller's list.
#include "runner/run_link.h"
#include "runner/runner_thread.h"

#include "runner/target_lines.h"

#include <new>

namespace {
// How often a worker waiting for the main thread looks at its stop request and time limits.
constexpr auto HandOverCheckEvery = std::chrono::milliseconds(20);
} // namespace

void TRunnerThread::AssembleChunk(std::string_view chunk) {
    FAssembler.AssembleChunk(
        chunk, [this] { return Terminated() || FEndedAs != rsRunning; },
        [this](TReturnCode code) { WithComponent([&] { FRunner->FOutputReturnCode = code; }); },
        [this](const std::string& text, TOutputType type) { DeliverLine(text, type); });
}

void TRunnerThread::DeliverLine(const std::string& text, TOutputType type) {
    try {
        bool owned = WithComponent([&] {
            if (FCollectLines) FRunner->FCollectedLines->Add(text);
            FWatchdog->ResetIdle();
        });
        // A run that lost the component to a newer run or to its destruction shows nothing more.
        if (!owned) return;
        FSlotText = &text;
        FSlotType = type;
        Synchronize([this] { UpdateTarget(); }, HandOverCheckEvery, [this] { EndChildIfDue(); });
    } catch (const std::bad_alloc&) {
        // Output cut short for want of memory is a failed run, not a quietly shorter one.
        throw;
    } catch (...) {
        // A line that cannot be delivered is lost; the run goes on.
    }
}

void TRunnerThread::UpdateTarget() {
    {
        std::lock_guard guard(FLink->Lock);
        if (!FLink->OwnsComponent()) return;
    }
    if (TStrings* target = FRunner->FTargetLines)
        ApplyLineToTarget(*target, *FSlotText, FSlotType, FLastWasPartial);
    FLastWasPartial = FSlotType == otBeginningOfLine;
    if (FOnNewLine) FOnNewLine(FRunner, *FSlotText, FSlotType);
}

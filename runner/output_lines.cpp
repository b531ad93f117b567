// Output bytes to lines, lines to the caller's list, and queued input to the child.
#include "runner/run_link.h"
#include "runner/runner_thread.h"

#include "runner/line_assembly.h"

#include <optional>

void TRunnerThread::AssembleChunk(std::string_view chunk) {
    FAssembler.AssembleChunk(
        chunk, [this] { return Terminated(); },
        [this](TReturnCode code) { WithComponent([&] { FRunner->FOutputReturnCode = code; }); },
        [this](const std::string& text, TOutputType type) { DeliverLine(text, type); });
}

void TRunnerThread::DeliverLine(const std::string& text, TOutputType type) {
    try {
        bool owned = WithComponent([&] {
            FRunner->FCollectedLines->Add(text);
            FWatchdog->ResetIdle();
        });
        // A run that lost the component to a newer run or to its destruction shows nothing more.
        if (!owned) return;
        FSlotText = text;
        FSlotType = type;
        Synchronize([this] { UpdateTarget(); });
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
        ApplyLineToTarget(*target, FSlotText, FSlotType, FLastWasPartial);
    FLastWasPartial = FSlotType == otBeginningOfLine;
    if (FOnNewLine) FOnNewLine(FRunner, FSlotText, FSlotType);
}

void TRunnerThread::FeedInput() {
    while (!Terminated() && !FInputClosed) {
        std::optional<std::string> item;
        WithComponent([&] {
            if (FRunner->FPendingInput->Count() > 0) item = FRunner->FPendingInput->Get(0);
        });
        if (!item || !WriteInput(*item)) return;
        bool echo = false;
        WithComponent([&] { echo = FRunner->InputToOutput.load(); });
        // An empty item has nothing to show; it is simply removed.
        if (echo && !item->empty()) {
            auto& partial = FAssembler.PartialLine;
            partial = FLastWasPartial ? partial + *item : *item;
            if (IsCompleteInput(*item)) {
                DeliverLine(partial, otEntireLine);
                partial.clear();
            } else {
                DeliverLine(partial, otBeginningOfLine);
            }
        }
        WithComponent([this] {
            if (FRunner->FPendingInput->Count() > 0) FRunner->FPendingInput->Delete(0);
        });
    }
}

bool TRunnerThread::WriteInput(const std::string& item) {
    while (FInputWritten < item.size()) {
        DWORD written = 0;
        if (!WriteFile(FInputWrite, item.data() + FInputWritten,
                       static_cast<DWORD>(item.size() - FInputWritten), &written, nullptr)) {
            // The child closed its input: what is queued stays queued for the caller to see.
            FInputClosed = true;
            return false;
        }
        // The pipe is full: the rest goes in a later pass, once the child has read.
        if (written == 0) return false;
        FInputWritten += written;
    }
    FInputWritten = 0;
    return true;
}

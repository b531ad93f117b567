// The worker's input feeding: queued items to the child's input, whole items only, without
// blocking.
#include "runner/run_link.h"
#include "runner/runner_thread.h"

#include "runner/input_items.h"

#include <optional>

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

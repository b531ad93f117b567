// The worker's input feeding: queued items to the child's input, whole items only, without
// blocking; and the end of that input once the caller asked for it and the queue is written.
#include "runner/run_link.h"
#include "runner/runner_thread.h"

#include "runner/input_items.h"

#include <optional>

void TRunnerThread::FeedInput() {
    while (!Terminated() && !FInputClosed) {
        std::optional<std::string> item;
        bool endWanted = false;
        WithComponent([&] {
            // Asked first: an item queued before the request is then surely seen below.
            endWanted = FLink->InputEndRequested;
            if (FRunner->FPendingInput->Count() > 0) item = FRunner->FPendingInput->Get(0);
        });
        if (!item) {
            if (endWanted) CloseChildInput();
            return;
        }
        if (!WriteInput(*item)) return;
        bool echo = false;
        WithComponent([&] { echo = FRunner->InputToOutput.load(); });
        // An empty item has nothing to show; it is simply removed.
        if (echo && !item->empty()) EchoInput(*item);
        WithComponent([this] {
            if (FRunner->FPendingInput->Count() > 0) FRunner->FPendingInput->Delete(0);
        });
    }
}

void TRunnerThread::EchoInput(const std::string& item) {
    auto& partial = FAssembler.PartialLine;
    if (!FLastWasPartial) partial.clear();
    partial += item;
    if (IsCompleteInput(item)) {
        DeliverLine(partial, otEntireLine);
        partial.clear();
    } else {
        DeliverLine(partial, otBeginningOfLine);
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

void TRunnerThread::CloseChildInput() {
    CloseHandle(FInputWrite);
    FInputWrite = nullptr;
    FInputClosed = true;
}

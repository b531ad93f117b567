// Output bytes to lines, lines to the caller's list, and queued input to the child.
#include "run_link.h"
#include "runner_thread.h"

#include <optional>

namespace {
constexpr char CR = '\r';
constexpr char LF = '\n';

// Complete when the first line break in it is its last character(s).
bool IsCompleteInput(const std::string& item) {
    auto firstCRLF = item.find("\r\n");
    if (firstCRLF != std::string::npos && firstCRLF + 2 == item.size()) return true;
    auto firstLF = item.find(LF);
    return firstLF != std::string::npos && firstLF + 1 == item.size();
}
} // namespace

void TRunnerThread::AssembleChunk(std::string_view chunk) {
    std::string line = FPartialLine;
    bool lastWasCR = false;
    std::size_t i = 0;
    while (i < chunk.size()) {
        if (Terminated()) break;
        char c = chunk[i];
        // Only the LF that completes a CR LF pair split across two reads is exempt.
        if (i == 0 && c == LF && FPrevChunkEndedCR) {
            lastWasCR = false;
            ++i;
            continue;
        }
        if (c == CR || c == LF) {
            bool pair = c == CR && i + 1 < chunk.size() && chunk[i + 1] == LF;
            i += pair ? 2 : 1;
            lastWasCR = c == CR && !pair;
            TReturnCode code = pair ? rcCRLF : rcLF;
            WithComponent([&] { FRunner->FOutputReturnCode = code; });
            DeliverLine(line, otEntireLine);
            line.clear();
            continue;
        }
        lastWasCR = false;
        if (c != '\0') line += c;
        ++i;
    }
    FPrevChunkEndedCR = lastWasCR;
    FPartialLine = line;
    if (!FPartialLine.empty()) DeliverLine(FPartialLine, otBeginningOfLine);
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
    if (TStrings* target = FRunner->FTargetLines) {
        target->BeginUpdate();
        try {
            if (target->Count() == 0) {
                if (FSlotType == otEntireLine)
                    target->Add(FSlotText);
                else
                    target->SetText(FSlotText);
            } else if (FLastWasPartial) {
                target->Put(target->Count() - 1, FSlotText);
            } else {
                target->Add(FSlotText);
            }
        } catch (...) {
            target->EndUpdate();
            throw;
        }
        target->EndUpdate();
    }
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
            FPartialLine = FLastWasPartial ? FPartialLine + *item : *item;
            if (IsCompleteInput(*item)) {
                DeliverLine(FPartialLine, otEntireLine);
                FPartialLine.clear();
            } else {
                DeliverLine(FPartialLine, otBeginningOfLine);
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

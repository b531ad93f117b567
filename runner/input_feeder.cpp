#include "runner/input_feeder.h"

#include <optional>
#include <utility>

TInputFeeder::TInputFeeder(TRunLink& link, TStopRequested stopRequested, TEcho echo)
    : FLink(link), FStopRequested(std::move(stopRequested)), FEcho(std::move(echo)) {}

void TInputFeeder::Attach(HANDLE inputWrite) {
    FInputWrite = inputWrite;
    // No pipe: the child's input is the null device, and nothing is ever written.
    FClosed = inputWrite == nullptr;
    if (FClosed) return;
    // A child that never reads its input must not be able to block the worker.
    DWORD noWait = PIPE_NOWAIT;
    SetNamedPipeHandleState(FInputWrite, &noWait, nullptr, nullptr);
}

bool TInputFeeder::Feed() {
    bool wrote = false;
    FPipeFull = false;
    while (!FStopRequested() && !FClosed) {
        std::optional<std::string> item;
        bool endWanted = false;
        FLink.WithComponent([&] {
            // Asked first: an item queued before the request is then surely seen below.
            endWanted = FLink.InputEndRequested;
            TStringList* queue = FLink.Component.PendingInput;
            if (queue->Count() > 0) item = queue->Get(0);
        });
        if (!item) {
            if (endWanted) Close();
            return wrote;
        }
        const std::size_t before = FWritten;
        const bool whole = Write(*item);
        wrote = wrote || whole || FWritten > before;
        if (!whole) return wrote;
        bool echo = false;
        FLink.WithComponent([&] { echo = FLink.Component.InputToOutput->load(); });
        // An empty item has nothing to show; it is simply removed.
        if (echo && !item->empty()) FEcho(*item);
        FLink.WithComponent([this] {
            TStringList* queue = FLink.Component.PendingInput;
            if (queue->Count() > 0) queue->Delete(0);
        });
    }
    return wrote;
}

bool TInputFeeder::Write(const std::string& item) {
    while (FWritten < item.size()) {
        DWORD written = 0;
        if (!WriteFileWhatFits(FInputWrite, item.data() + FWritten,
                               static_cast<DWORD>(item.size() - FWritten), &written, nullptr)) {
            // The child closed its input: what is queued stays queued for the caller to see.
            FClosed = true;
            return false;
        }
        // The pipe is full: the rest goes in a later pass, once the child has read.
        if (written == 0) {
            FPipeFull = true;
            return false;
        }
        FWritten += written;
    }
    FWritten = 0;
    return true;
}

void TInputFeeder::Close() {
    if (FInputWrite) CloseHandle(FInputWrite);
    FInputWrite = nullptr;
    FClosed = true;
}

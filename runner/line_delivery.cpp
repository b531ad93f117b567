#include "runner/line_delivery.h"

#include "platform/support/scope_exit.h"
#include "runner/input_items.h"
#include "runner/run_watchdog.h"
#include "runner/target_lines.h"

#include <new>
#include <utility>

TLineDelivery::TLineDelivery(TRunLink& link, const TRunSettings& settings, THandOver handOver,
                             TStopRequested stopRequested)
    : FLink(link), FOnNewLine(settings.OnNewLine), FOnNewLines(settings.OnNewLines),
      FCollectLines(settings.CollectLines), FByChunk(settings.HandOverByChunk),
      FInPieces(settings.OpenLineInPieces), FWatchdog(link.Component.Watchdog),
      FHandOver(std::move(handOver)), FStopRequested(std::move(stopRequested)) {}

void TLineDelivery::Reset() {
    FAssembler.Reset();
    FLastWasPartial = false;
}

void TLineDelivery::AssembleChunk(std::string_view chunk) {
    // Stored with the line it ends, in the same lock of the run link.
    const auto endOfLine = [this](TReturnCode code) { FReturnCode = code; };
    if (!FByChunk) {
        FAssembler.AssembleChunk(
            chunk, FStopRequested, endOfLine,
            [this](const std::string& text, TOutputType type) { DeliverLine(text, type); });
    } else if (!FStopRequested()) {
        FAssembler.AssembleLines(chunk, FChunkLines, endOfLine);
        FChunkLeftOpenLine = !FAssembler.PartialLine.empty();
        HandOverChunk();
    }
    if (FInPieces) FAssembler.PartialLine.clear();
}

void TLineDelivery::Echo(const std::string& item) {
    // An item may hold several lines (input forwarded in the pieces it arrives in): each is shown
    // as a line of its own.
    auto& partial = FAssembler.PartialLine;
    for (std::size_t start = 0; start < item.size();) {
        const std::size_t lf = item.find('\n', start);
        const std::size_t end = lf == std::string::npos ? item.size() : lf + 1;
        const std::string piece = item.substr(start, end - start);
        start = end;
        // Text is continued only if it was shown as an open line. After the prompt "Name: ", the
        // item "Bob\n" is delivered as "Name: Bob\n", its LF included; in pieces mode partial is
        // already empty and only "Bob\n" goes out.
        if (!FLastWasPartial) partial.clear();
        partial += piece;
        if (IsCompleteInput(piece)) {
            DeliverLine(partial, otEntireLine);
            partial.clear();
        } else {
            DeliverLine(partial, otBeginningOfLine);
            if (FInPieces) partial.clear();
        }
    }
}

void TLineDelivery::DeliverOpenLine() {
    // In pieces mode PartialLine is empty by now, so no piece is shown twice.
    if (!FAssembler.PartialLine.empty()) DeliverLine(FAssembler.PartialLine, otBeginningOfLine);
}

bool TLineDelivery::Record(const std::string& text) {
    const std::optional<TReturnCode> returnCode = std::exchange(FReturnCode, std::nullopt);
    return FLink.WithComponent([&] {
        if (returnCode) StoreReturnCode(*returnCode);
        if (FCollectLines) FLink.Component.CollectedLines->Add(text);
        FWatchdog->ResetIdle();
    });
}

void TLineDelivery::StoreReturnCode(TReturnCode code) {
    // Stored only when it changes: readers on other threads keep their copy of the results.
    auto& stored = FLink.Component.Results->OutputReturnCode;
    if (stored.load(std::memory_order_relaxed) != code) stored = code;
}

void TLineDelivery::DeliverLine(const std::string& text, TOutputType type) {
    try {
        // A run that lost the component to a newer run or to its destruction shows nothing more.
        if (!Record(text)) return;
        FSlotText = &text;
        FSlotType = type;
        FHandOver([this] { UpdateTarget(); });
    } catch (const std::bad_alloc&) {
        // Output cut short for want of memory is a failed run, not a quietly shorter one.
        throw;
    } catch (...) {
        // A line that cannot be delivered is lost; the run goes on.
    }
}

bool TLineDelivery::RecordChunk() {
    return FLink.WithComponent([&] {
        if (FReturnCode) StoreReturnCode(*FReturnCode);
        if (FCollectLines) {
            TStringList& collected = *FLink.Component.CollectedLines;
            for (std::size_t start = 0; start < FChunkLines.size();) {
                const std::size_t end = FChunkLines.find('\n', start);
                collected.Add(FChunkLines.substr(start, end - start));
                start = end + 1;
            }
            if (FChunkLeftOpenLine) collected.Add(FAssembler.PartialLine);
        }
        FWatchdog->ResetIdle();
    });
}

void TLineDelivery::HandOverChunk() {
    ScopeExit emptied([this] {
        FChunkLines.clear();
        FChunkLeftOpenLine = false;
        FReturnCode.reset();
    });
    if (FChunkLines.empty() && !FChunkLeftOpenLine) return;
    try {
        if (!RecordChunk()) return;
        FHandOver([this] { UpdateTargetByChunk(); });
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        // As for a single line: what cannot be delivered is lost; the run goes on.
    }
}

void TLineDelivery::UpdateTarget() {
    // The main thread alone ends the ownership, so it asks without the lock: no lock is on the
    // path of a line's round trip but the worker's own.
    if (!FLink.OwnsComponent()) return;
    UpdateTarget(*FSlotText, FSlotType);
}

void TLineDelivery::UpdateTargetByChunk() {
    if (!FLink.OwnsComponent()) return;
    const bool lineByLine = !FOnNewLines;
    if (lineByLine || *FLink.Component.TargetLines) {
        std::string line;
        for (std::size_t start = 0; start < FChunkLines.size();) {
            const std::size_t end = FChunkLines.find('\n', start);
            line.assign(FChunkLines, start, end - start);
            start = end + 1;
            if (lineByLine)
                UpdateTarget(line, otEntireLine);
            else
                UpdateList(line, otEntireLine);
        }
    }
    if (!lineByLine && !FChunkLines.empty()) {
        FLastWasPartial = false;
        FOnNewLines(FLink.Component.Sender, FChunkLines);
    }
    if (FChunkLeftOpenLine) UpdateTarget(FAssembler.PartialLine, otBeginningOfLine);
}

void TLineDelivery::UpdateTarget(const std::string& text, TOutputType type) {
    UpdateList(text, type);
    if (FOnNewLine) FOnNewLine(FLink.Component.Sender, text, type);
}

void TLineDelivery::UpdateList(const std::string& text, TOutputType type) {
    if (TStrings* target = *FLink.Component.TargetLines) {
        if (FInPieces && FLastWasPartial && target->Count() > 0)
            ApplyLineToTarget(*target, target->Get(target->Count() - 1) + text, type, true);
        else
            ApplyLineToTarget(*target, text, type, FLastWasPartial);
    }
    FLastWasPartial = type == otBeginningOfLine;
}

// A run's line delivery: output bytes to lines (TLineAssembler), each line recorded in the
// component, counted as output by the watchdog and handed to the main thread, where it reaches the
// caller's list (ApplyLineToTarget) and OnNewLine. Input echoes join the same traffic. Owned by
// the run's worker and used on its thread, UpdateTarget excepted.
#pragma once

#include "runner/line_assembler.h"
#include "runner/run_link.h"
#include "runner/run_settings.h"
#include "runner/runner_types.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class TLineDelivery {
public:
    // Runs call on the main thread and returns once it has run.
    using THandOver = std::function<void(const std::function<void()>& call)>;
    using TStopRequested = std::function<bool()>;

    // Follows the run's OnNewLine, OnNewLines, CollectLines, HandOverByChunk and OpenLineInPieces.
    TLineDelivery(TRunLink& link, const TRunSettings& settings, THandOver handOver,
                  TStopRequested stopRequested);

    // As the run enters its poll loop: no open line, and none shown.
    void Reset();
    // Delivers the lines a chunk completes, then what is open of the next; once stopRequested
    // holds, the rest of the chunk is dropped.
    void AssembleChunk(std::string_view chunk);
    // Shows an input item as output, a line for each line it holds. After an open line (a prompt)
    // the item completes it.
    void Echo(const std::string& item);
    // At the end of a run: the open line once more, so that it shows even if never completed.
    void DeliverOpenLine();

private:
    void DeliverLine(const std::string& text, TOutputType type);
    // Records the line in the component; false once the run no longer owns it.
    bool Record(const std::string& text);
    // By chunk: records the chunk's lines and its last line end at once; false once the run no
    // longer owns the component.
    bool RecordChunk();
    void HandOverChunk();
    void StoreReturnCode(TReturnCode code);
    // Main thread, during the hand-over.
    void UpdateTarget();
    void UpdateTarget(const std::string& text, TOutputType type);
    void UpdateList(const std::string& text, TOutputType type);
    void UpdateTargetByChunk();

    TRunLink& FLink;
    const TNewLineEvent& FOnNewLine;
    const TNewLinesEvent& FOnNewLines;
    const bool FCollectLines;
    const bool FByChunk;
    const bool FInPieces;
    TRunWatchdog* const FWatchdog;
    THandOver FHandOver;
    TStopRequested FStopRequested;

    TLineAssembler FAssembler;
    // The last line that reached the main thread was open; written there, read by the worker
    // only between hand-overs.
    bool FLastWasPartial = false;
    // The worker's own text, read by the main thread while the worker waits for it.
    const std::string* FSlotText = nullptr;
    TOutputType FSlotType = otEntireLine;
    // By chunk: the chunk's complete lines, each ended by LF, and whether the chunk left the open
    // line (the assembler's own) to show.
    std::string FChunkLines;
    bool FChunkLeftOpenLine = false;
    // How the latest complete line ended, until it is recorded.
    std::optional<TReturnCode> FReturnCode;
};

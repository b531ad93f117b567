// TConsoleRunner runs one console command line at a time: it starts the child on pipes, delivers
// its output as lines to the caller's list on the main thread, feeds it queued input, enforces two
// time limits and records how the run ended.
#pragma once

#include "platform/toolkit/core/component.h"
#include "platform/toolkit/core/rw_lock.h"
#include "platform/toolkit/core/string_list.h"
#include "runner/run_results.h"
#include "runner/run_watchdog.h"
#include "runner/runner_types.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

struct TRunLink;

class TConsoleRunner : public TComponent {
public:
    explicit TConsoleRunner(TComponent* AOwner);
    // Stops a run in progress, ends its child and waits (serving hand-overs) until its worker no
    // longer needs anything of the component.
    ~TConsoleRunner() override;

    // Settings, copied by each run when it starts (InputToOutput excepted: read at every input).
    std::string CommandLine;
    std::atomic<bool> InputToOutput{false};
    // Every delivered line is kept in CollectedLines; a caller that streams the lines away turns
    // this off, so that a long run holds no copy of its output.
    bool CollectLines = true;
    // The lines of one chunk of output reach the main thread in one hand-over instead of one
    // each (each still recorded, shown and raised in order): for callers that need speed more
    // than a line-by-line view.
    bool HandOverByChunk = false;
    // A line still open is handed over in the pieces that arrive and not kept: each piece is
    // raised as otBeginningOfLine with its new bytes alone, the line's end as otEntireLine with
    // the bytes since the last piece, and the caller's list still shows the whole line. For
    // callers that pass the output on as it comes: a long line without a line end is not held.
    bool OpenLineInPieces = false;
    // A pass that read output or wrote input is followed at once by the next, the 1 ms pause
    // coming only after a pass with nothing to do: a fast child is not held to one pipeful per
    // pause.
    bool PauseOnlyWhenIdle = false;
    // The buffer size asked for the child's two pipes, in bytes; 0 keeps the system's default. A
    // larger one lets a fast child go on writing or reading while the worker pauses.
    DWORD PipeBufferBytes = 0;
    std::int32_t MaxTimeAfterBeginning = 0;
    std::int32_t MaxTimeAfterLastOutput = 0;
    // The unit of the two limits, in milliseconds: the window's whole seconds by default; a finer
    // unit ends a run that much closer to its limit.
    std::int32_t TimeLimitUnitMs = 1000;
    // Idle time is the child's silence alone: time the worker waits for the main thread to take
    // lines, or does not run at all (its process stopped), is not counted, and output waiting in
    // the pipe is read before silence is judged. Off: every second since the last recorded line
    // counts, the window's rule.
    bool IdleIsChildSilence = false;
    // When OnTimeLimit is set, a limit does not end the child at once: OnTimeLimit is raised on
    // the worker with the child's process id (to ask it to end), its output is still read, and
    // the child is terminated only if it still runs KillAfterMs later (0: never). The run ends
    // as timed out either way.
    TTimeLimitEvent OnTimeLimit;
    std::int32_t KillAfterMs = 0;
    TShowWindow ShowWindow = swHIDE;
    TCreationFlag CreationFlag = fCREATE_NEW_CONSOLE;
    DWORD PriorityClass = NORMAL_PRIORITY_CLASS;
    TNewLineEvent OnNewLine;
    TTerminateEvent OnTerminated;

    // The caller's list that shows the lines; never owned.
    TStrings* TargetLines() const { return FTargetLines; }
    void SetTargetLines(TStrings* lines);

    // Results of the current or latest run; written by its worker, readable from any thread.
    TRunState RunState() const { return FResults.RunState.load(); }
    DWORD ResultCode() const { return FResults.ResultCode.load(); }
    TReturnCode OutputReturnCode() const { return FResults.OutputReturnCode.load(); }
    // The running child's process id, 0 while none runs: for a caller that passes signals on.
    DWORD ProcessId() const { return FResults.ProcessId.load(); }

    TStringList* CollectedLines() const { return FCollectedLines.get(); }
    TStringList* PendingInput() const { return FPendingInput.get(); }
    TRunWatchdog* Watchdog() const { return FWatchdog; }

    // Caller's thread (the main thread).
    void Start();
    void Stop();
    // Closes the child's standard input once every item queued before this call is written; items
    // queued afterwards stay queued.
    void CloseInput();
    // True while a worker of this component has not ended yet, also one let go by Stop.
    bool Running() const;

private:
    // Declared so that they are freed in the order lock, PendingInput, CollectedLines.
    std::unique_ptr<TStringList> FCollectedLines;
    std::unique_ptr<TStringList> FPendingInput;
    std::unique_ptr<TMultiReadExclusiveWriteSynchronizer> FLock;
    TRunWatchdog* FWatchdog = nullptr;
    TStrings* FTargetLines = nullptr;

    // Written by the runs through their links.
    TRunResults FResults;

    std::shared_ptr<TRunLink> FCurrent;
    // Every run whose worker has not ended yet, the current one included.
    std::vector<std::shared_ptr<TRunLink>> FRuns;
};

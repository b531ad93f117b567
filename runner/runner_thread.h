// The worker that carries out one run: it starts the child on two pipes, polls the child and its
// output every millisecond, turns output into lines, feeds queued input, ends the run on exit,
// stop or time limit, cleans up and frees itself.
//
// How one line travels: ReadOutput takes what the child printed from the output pipe
// (runner_thread.cpp) and gives it to the TLineAssembler (line_assembler.h), which cuts it at
// CR, LF and CR LF, growing an open line in place; DeliverLine records each line in
// CollectedLines (unless the caller turned that off), resets the idle count and blocks on a
// Synchronize, the main thread reading the worker's own text; on the main thread UpdateTarget
// shows it in TargetLines with ApplyLineToTarget (target_lines.h) and raises OnNewLine
// (runner_thread_lines.cpp). While the worker waits for the main thread it still ends the child
// on a stop or a time limit. Queued input goes the other way in FeedInput
// (runner_thread_input.cpp), in every pass, after the output of that pass.
#pragma once

#include "platform/toolkit/core/thread.h"
#include "runner/console_runner.h"
#include "runner/line_assembler.h"
#include "runner/run_link.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TRunnerThread final : public TThread {
public:
    TRunnerThread(TConsoleRunner* runner, std::shared_ptr<TRunLink> link);
    ~TRunnerThread() override;

protected:
    void Execute() override;

private:
    // The stages of a run (runner_thread.cpp).
    void RunChild();
    // The process stage: the child on the given pipe ends, polled until the run ends.
    void RunProcess(HANDLE inputRead, HANDLE outputWrite);
    void PollLoop();
    // One chunk while the child runs; once it has ended, all it left in the pipe.
    void ReadOutput(bool childEnded);
    bool ReadChunk(std::size_t& got);
    void FinalStage();
    // A stop request or an exceeded limit ends the child at once, even in the middle of a
    // hand-over; the poll loop then records why.
    void EndChildIfDue();
    bool LimitExceeded();

    // Line delivery (runner_thread_lines.cpp): worker side, then the hand-over's main-thread side.
    void AssembleChunk(std::string_view chunk);
    void DeliverLine(const std::string& text, TOutputType type);
    void UpdateTarget();

    // Input feeding (runner_thread_input.cpp), worker thread, every pass.
    void FeedInput();
    // Writes what the pipe takes of item; true once all of it is written.
    bool WriteInput(const std::string& item);
    void CloseChildInput();
    void EchoInput(const std::string& item);

    void SetRunState(TRunState state);
    void SetResultCode(DWORD code);
    // Runs action on the component only while this run still owns it.
    template <typename Action> bool WithComponent(Action&& action) {
        std::lock_guard guard(FLink->Lock);
        if (!FLink->OwnsComponent()) return false;
        action();
        return true;
    }

    TConsoleRunner* FRunner;
    std::shared_ptr<TRunLink> FLink;

    // Copies taken when the run was created.
    std::string FCommandLine;
    TNewLineEvent FOnNewLine;
    TTerminateEvent FOnTerminated;
    TRunWatchdog* FWatchdog;
    std::int32_t FMaxTimeAfterBeginning;
    std::int32_t FMaxTimeAfterLastOutput;
    DWORD FPriorityClass;
    TShowWindow FShowWindow;
    TCreationFlag FCreationFlag;
    bool FCollectLines;

    // Per-run state.
    TRunState FRunState = rsStarting;
    DWORD FExitCode = STILL_ACTIVE;
    // rsStopped or rsTimedOut once the child was ended for that reason, else rsRunning.
    TRunState FEndedAs = rsRunning;
    TLineAssembler FAssembler;
    bool FLastWasPartial = false;
    // The worker's own text, read by the main thread while the worker waits for it.
    const std::string* FSlotText = nullptr;
    TOutputType FSlotType = otEntireLine;
    // Bytes of the first queued input item already written; the pipe takes what fits.
    std::size_t FInputWritten = 0;
    // The child closed its input; what is still queued stays queued.
    bool FInputClosed = false;

    HANDLE FInputWrite = nullptr;
    HANDLE FOutputRead = nullptr;
    HANDLE FProcess = nullptr;
    std::vector<char> FBuffer;
};

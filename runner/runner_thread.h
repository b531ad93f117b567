// The worker that carries out one run: it starts the child on two pipes, polls the child and its
// output every millisecond, turns output into lines, feeds queued input, ends the run on exit,
// stop or time limit, cleans up and frees itself.
//
// How one line travels: PollLoop reads what the child printed from the output pipe
// (runner_thread.cpp) and gives it to the TLineAssembler (line_assembler.h), which cuts it at
// CR, LF and CR LF; DeliverLine records each line in CollectedLines, resets the idle count and
// blocks on a Synchronize; on the main thread UpdateTarget shows it in TargetLines with
// ApplyLineToTarget (target_lines.h) and raises OnNewLine (runner_thread_lines.cpp). Queued input
// goes the other way in FeedInput (runner_thread_input.cpp).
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
    void PollLoop(HANDLE process);
    void FinalStage();

    // Line delivery (runner_thread_lines.cpp): worker side, then the hand-over's main-thread side.
    void AssembleChunk(std::string_view chunk);
    void DeliverLine(const std::string& text, TOutputType type);
    void UpdateTarget();

    // Input feeding (runner_thread_input.cpp), worker thread; a pass that found no output waiting.
    void FeedInput();
    // Writes what the pipe takes of item; true once all of it is written.
    bool WriteInput(const std::string& item);

    // Records the failed call's error code, then throws: on Windows unwinding an exception clears
    // the last error before the final stage could read it.
    template <typename Error> [[noreturn]] void Fail(const Error& error) {
        FFailureCode = GetLastError();
        FFailed = true;
        throw error;
    }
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

    // Per-run state.
    TRunState FRunState = rsStarting;
    DWORD FExitCode = 0;
    TLineAssembler FAssembler;
    bool FLastWasPartial = false;
    std::string FSlotText;
    TOutputType FSlotType = otEntireLine;
    // Bytes of the first queued input item already written; the pipe takes what fits.
    std::size_t FInputWritten = 0;
    // The child closed its input; what is still queued stays queued.
    bool FInputClosed = false;

    HANDLE FInputWrite = nullptr;
    HANDLE FOutputRead = nullptr;
    std::vector<char> FBuffer;
    DWORD FFailureCode = ERROR_SUCCESS;
    bool FFailed = false;
};

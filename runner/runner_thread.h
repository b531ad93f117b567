// The worker that carries out one run: it starts the child on two pipes, polls the child and its
// output every millisecond, ends the run on exit, stop or time limit, cleans up and frees itself.
//
// Its two parts, each with one job: TLineDelivery (line_delivery.h) takes what the child printed
// and makes lines of it, records each in the component and hands it to the main thread, where it
// reaches the caller's list; TInputFeeder (input_feeder.h) writes the queued input to the child in
// every pass, after the output of that pass, and gives echoes to the line delivery. While the
// worker waits for the main thread it still ends the child on a stop or a time limit.
#pragma once

#include "platform/toolkit/core/thread.h"
#include "runner/input_feeder.h"
#include "runner/line_delivery.h"
#include "runner/run_link.h"
#include "runner/run_settings.h"

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TRunnerThread final : public TThread {
public:
    // Takes a copy of the settings, empties the component's input queue, then starts.
    TRunnerThread(const TRunSettings& settings, std::shared_ptr<TRunLink> link);
    ~TRunnerThread() override;

protected:
    void Execute() override;

private:
    void RunChild();
    // The process stage: the child on the given pipe ends, polled until the run ends. Closes
    // inputRead once the child has it, and outputWrite too where the output is drained after the
    // child's end.
    void RunProcess(HANDLE& inputRead, HANDLE& outputWrite);
    void PollLoop();
    // One chunk while the child runs; once it has ended, all it left in the pipe. True if
    // anything was read.
    bool ReadOutput(bool childEnded);
    bool ReadChunk(std::size_t& got);
    // After the child's end, what others holding the pipe still write, within DrainAfterExitMs of
    // quiet.
    void DrainAfterExit();
    // Between passes with nothing done: until something happens or a limit may be due.
    void WaitForWork();
    // The longest wait after which no limit can have been missed.
    DWORD MsUntilDue();
    // error: what ended the run early, if anything.
    void FinalStage(const std::exception_ptr& error);
    // The failure fix-up: a run that ended in a stage records that stage's failure, then raises
    // OnFailure.
    void RecordFailure(const std::exception_ptr& error);
    std::string MessageFor(const std::exception_ptr& error) const;
    void RestoreFailureCode();
    bool ComponentAlive();
    // A stop request or an exceeded limit ends the child at once, even in the middle of a
    // hand-over; the poll loop then records why.
    void EndChildIfDue();
    bool LimitExceeded();
    // True once a time limit calls for the child's termination: at the limit or, where the
    // caller asks the child to end first, once KillAfterMs have passed since.
    bool TimeLimitDue();
    void AskToEnd();
    // Runs call on the main thread; the worker still ends the child if due meanwhile.
    void HandOver(const std::function<void()>& call);
    // Idle as the child's silence: a span in which the worker did not get to look at the child
    // (its process was stopped, the machine starved it) is not silence.
    void ExcludeUnwatchedTime();
    bool OutputWaiting();

    // Records the failed call's error code, then throws: on Windows unwinding an exception clears
    // the last error before the final stage could read it.
    template <typename Error> [[noreturn]] void Fail(const Error& error) {
        FFailureCode = GetLastError();
        FFailed = true;
        throw error;
    }
    void SetRunState(TRunState state);
    void SetResultCode(DWORD code);

    std::shared_ptr<TRunLink> FLink;

    // Taken when the run was created.
    TRunSettings FSettings;
    TRunWatchdog* const FWatchdog;

    TLineDelivery FLines;
    TInputFeeder FInput;

    // Per-run state.
    TRunState FRunState = rsStarting;
    DWORD FExitCode = STILL_ACTIVE;
    // rsStopped or rsTimedOut once the child was ended for that reason, else rsRunning.
    TRunState FEndedAs = rsRunning;
    HANDLE FOutputRead = nullptr;
    // No writer is left on the output pipe and nothing in it: there is nothing more to wait for.
    bool FOutputEnded = false;
    HANDLE FProcess = nullptr;
    DWORD FProcessId = 0;
    // When the child was asked to end; unset while it was not.
    std::optional<std::chrono::steady_clock::time_point> FAskedToEndAt;
    std::vector<char> FBuffer;
    DWORD FFailureCode = ERROR_SUCCESS;
    bool FFailed = false;
    bool FInHandOver = false;
    // When the worker last looked at the child's limits or handed lines over.
    std::chrono::steady_clock::time_point FLastLook;
};

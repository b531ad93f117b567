#include "runner/runner_thread.h"

#include "platform/support/scope_exit.h"
#include "runner/system_message.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <new>
#include <utility>

namespace {
constexpr std::size_t InitialBufferSize = 1024;
constexpr DWORD PollPauseMs = 1;
// How often a worker waiting for the main thread looks at its stop request and time limits.
constexpr auto HandOverCheckEvery = std::chrono::milliseconds(20);
// A pass takes about a millisecond; a gap longer than this between two looks is time the worker
// did not run.
constexpr auto UnwatchedAfter = std::chrono::milliseconds(100);
// A waiting worker looks at its run at least this often, whatever it waits for.
constexpr DWORD LongestWaitMs = 1000;

std::int64_t Nanoseconds(std::chrono::steady_clock::duration span) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(span).count();
}

// The errors whose message the user is shown: the start-up's and the lack of memory.
bool IsToldToUser(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const TCreatePipeError&) {
        return true;
    } catch (const TCreateProcessError&) {
        return true;
    } catch (const std::bad_alloc&) {
        return true;
    } catch (...) {
        return false;
    }
}

// A run that has ended, or never began, shows how it ended; any other state is a stage.
bool IsFinalState(TRunState state) {
    return state >= rsFinished || state % 2 == 1;
}
} // namespace

TRunnerThread::TRunnerThread(const TRunSettings& settings, std::shared_ptr<TRunLink> link)
    : FLink(std::move(link)), FSettings(settings), FWatchdog(FLink->Component.Watchdog),
      FLines(
          *FLink, FSettings, [this](const std::function<void()>& call) { HandOver(call); },
          [this] { return Terminated() || FEndedAs != rsRunning; }),
      FInput(
          *FLink, [this] { return Terminated(); },
          [this](const std::string& item) { FLines.Echo(item); }) {
    FLink->Component.PendingInput->Clear();
    FLink->Worker = this;
    try {
        Start();
    } catch (...) {
        // No thread could be made: the destructor will not run, so the link must not keep
        // pointing at this worker or wait for it to finish.
        std::lock_guard guard(FLink->Lock);
        FLink->Worker = nullptr;
        FLink->Finished = true;
        throw;
    }
}

TRunnerThread::~TRunnerThread() {
    std::lock_guard guard(FLink->Lock);
    FLink->Finished = true;
    FLink->Worker = nullptr;
}

void TRunnerThread::SetRunState(TRunState state) {
    FRunState = state;
    FLink->WithComponent([&] {
        FLink->Component.Results->RunState = state;
        if (state == rsStarting) FLink->Component.Results->SetFailure(std::nullopt);
    });
}

void TRunnerThread::SetResultCode(DWORD code) {
    FLink->WithComponent([&] { FLink->Component.Results->ResultCode = code; });
}

void TRunnerThread::Execute() {
    if (Terminated()) {
        // No run at all; but a component left showing a stage of a run that never ended would
        // read as a run still starting.
        FLink->WithComponent([this] {
            if (!IsFinalState(FLink->Component.Results->RunState))
                FLink->Component.Results->RunState = rsStopped;
        });
        return;
    }
    RunChild();
}

void TRunnerThread::RunChild() {
    std::exception_ptr error;
    SetRunState(rsStarting);
    try {
        SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        FBuffer.assign(InitialBufferSize, 0);
        ScopeExit preparation([this] { std::vector<char>().swap(FBuffer); });

        SetRunState(rsCreatingPipes);
        HANDLE inputRead = nullptr;
        HANDLE inputWrite = nullptr;
        HANDLE outputWrite = nullptr;
        if (!FSettings.ChildInputIsNull &&
            !CreatePipeNotInherited(&inputRead, &inputWrite, &security, FSettings.PipeBufferBytes))
            Fail(TCreatePipeError("Could not create the input pipe for " + FSettings.CommandLine));
        // A run that waits needs an output pipe it can wait for.
        const auto createOutputPipe =
            FSettings.WaitInsteadOfPause ? CreatePipeToWaitFor : CreatePipeNotInherited;
        if (!createOutputPipe(&FOutputRead, &outputWrite, &security, FSettings.PipeBufferBytes)) {
            DWORD failure = GetLastError();
            if (inputRead) CloseHandle(inputRead);
            if (inputWrite) CloseHandle(inputWrite);
            if (GetLastError() != failure) SetLastError(failure);
            Fail(TCreatePipeError("Could not create the output pipe for " + FSettings.CommandLine));
        }
        FInput.Attach(inputWrite);
        ScopeExit pipes([&] {
            if (inputRead) CloseHandle(inputRead);
            if (outputWrite) CloseHandle(outputWrite);
            CloseHandle(FOutputRead);
            FInput.Close();
        });

        SetRunState(rsCreatingProcess);
        // A stop that came during the start-up: no child is started for a run already stopped.
        if (Terminated())
            SetRunState(rsStopped);
        else
            RunProcess(inputRead, outputWrite);
    } catch (const std::bad_alloc&) {
        error = std::current_exception();
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    } catch (...) {
        error = std::current_exception();
        RestoreFailureCode();
    }
    FinalStage(error);
    // What the user is told of ends with the run; any other error is left to the thread.
    if (error && !IsToldToUser(error)) std::rethrow_exception(error);
}

void TRunnerThread::RunProcess(HANDLE& inputRead, HANDLE& outputWrite) {
    STARTUPINFOA startup{};
    GetStartupInfoA(&startup);
    startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    startup.wShowWindow = ShowWindowValue(FSettings.ShowWindow);
    startup.hStdInput = inputRead;
    startup.hStdOutput = outputWrite;
    startup.hStdError = outputWrite;
    PROCESS_INFORMATION process{};
    std::string commandLine = FSettings.CommandLine;
    if (!CreateProcessInJob(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                            CreationFlagValue(FSettings.CreationFlag) | FSettings.PriorityClass,
                            nullptr, nullptr, &startup, &process,
                            FSettings.ChildEndsWithProgram ? TRUE : FALSE))
        Fail(TCreateProcessError(FSettings.CommandLine + " doesn't exist."));
    FProcess = process.hProcess;
    FProcessId = process.dwProcessId;
    // Held by the child now: a descriptor less for the run, and a child that closes its input
    // is seen as one.
    if (inputRead) CloseHandle(inputRead);
    inputRead = nullptr;
    // With the parent's copy gone the pipe ends when its last writer does.
    if (FSettings.DrainAfterExitMs > 0) {
        CloseHandle(outputWrite);
        outputWrite = nullptr;
    }
    // Made only now, so that the child's start has every descriptor the pipes left; a run that
    // gets none pauses between passes instead, as the window's runs do.
    if (FSettings.WaitInsteadOfPause)
        FLink->SetWakeUp(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    FLink->WithComponent([this] { FLink->Component.Results->ProcessId = FProcessId; });
    ScopeExit processStage([&] {
        FLink->WithComponent([this] { FLink->Component.Results->ProcessId = 0; });
        if (FExitCode == STILL_ACTIVE) TerminateProcessTree(process.hProcess, 0);
        FLink->WithComponent([this] { FWatchdog->StopCounting(); });
        FProcess = nullptr;
        CloseHandle(process.hThread);
        CloseProcessHandle(process.hProcess);
    });

    FLink->WithComponent([this] { FWatchdog->StartCounting(FSettings.TimeLimitUnitMs); });
    FExitCode = STILL_ACTIVE;
    SetRunState(rsRunning);
    FLines.Reset();
    PollLoop();
    FLines.DeliverOpenLine();
}

void TRunnerThread::PollLoop() {
    FLastLook = std::chrono::steady_clock::now();
    for (;;) {
        GetExitCodeProcess(FProcess, &FExitCode);
        const bool childEnded = FExitCode != STILL_ACTIVE;
        if (childEnded) FLink->WithComponent([this] { FLink->Component.Results->ProcessId = 0; });
        const bool gotOutput = ReadOutput(childEnded);
        const bool fed = !childEnded && FInput.Feed();
        if (FLink->WakeUp) {
            if (!gotOutput && !fed && !childEnded) WaitForWork();
        } else if (!FSettings.PauseOnlyWhenIdle || (!gotOutput && !fed)) {
            Sleep(PollPauseMs);
        }

        if (FEndedAs != rsRunning) {
            SetRunState(FEndedAs);
            return;
        }
        if (childEnded && FAskedToEndAt) {
            SetRunState(rsTimedOut);
            return;
        }
        if (childEnded) {
            SetRunState(rsFinished);
            SetResultCode(FExitCode);
            return;
        }
        if (Terminated()) {
            SetRunState(rsStopped);
            return;
        }
        if (FSettings.IdleIsChildSilence) ExcludeUnwatchedTime();
        if (TimeLimitDue()) {
            SetRunState(rsTimedOut);
            return;
        }
    }
}

bool TRunnerThread::ReadOutput(bool childEnded) {
    std::size_t got = 0;
    if (childEnded && FSettings.DrainAfterExitMs > 0) {
        DrainAfterExit();
        return true;
    }
    if (!ReadChunk(got)) return false;
    if (!childEnded) return true;
    // What was waiting when the child's end was seen, whatever the pipe holds; no more, so that a
    // grandchild that keeps writing cannot keep the run going.
    DWORD waiting = 0;
    if (!PeekNamedPipe(FOutputRead, nullptr, 0, nullptr, &waiting, nullptr)) return true;
    std::size_t left = waiting;
    while (left > 0 && FEndedAs == rsRunning && !Terminated() && ReadChunk(got))
        left -= std::min(left, got);
    return true;
}

void TRunnerThread::DrainAfterExit() {
    const auto grace = std::chrono::milliseconds(FSettings.DrainAfterExitMs);
    auto lastOutput = std::chrono::steady_clock::now();
    std::size_t got = 0;
    while (!FOutputEnded && FEndedAs == rsRunning && !Terminated()) {
        if (ReadChunk(got)) {
            lastOutput = std::chrono::steady_clock::now();
            continue;
        }
        const auto quiet = std::chrono::steady_clock::now() - lastOutput;
        if (FOutputEnded || quiet >= grace || LimitExceeded()) return;
        if (!FLink->WakeUp) {
            Sleep(PollPauseMs);
            continue;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(grace - quiet).count();
        if (!WaitForPipesProcessOrEvent(FOutputRead, nullptr, nullptr, FLink->WakeUp,
                                        std::min(static_cast<DWORD>(left), MsUntilDue())))
            Sleep(PollPauseMs);
    }
}

void TRunnerThread::WaitForWork() {
    const DWORD bound = MsUntilDue();
    const auto began = std::chrono::steady_clock::now();
    if (!WaitForPipesProcessOrEvent(FOutputEnded ? nullptr : FOutputRead, FInput.WaitingForRoom(),
                                    FProcess, FLink->WakeUp, bound)) {
        Sleep(PollPauseMs);
        return;
    }
    // The wait was the worker watching; only what it overran its bound by was not.
    FLastLook =
        std::min(std::chrono::steady_clock::now(), began + std::chrono::milliseconds(bound));
}

DWORD TRunnerThread::MsUntilDue() {
    std::int64_t due = LongestWaitMs;
    if (FAskedToEndAt) {
        if (FSettings.KillAfterMs > 0) {
            const auto since = std::chrono::steady_clock::now() - *FAskedToEndAt;
            due = std::chrono::ceil<std::chrono::milliseconds>(
                      std::chrono::milliseconds(FSettings.KillAfterMs) - since)
                      .count();
        }
    } else {
        std::int64_t limit = -1;
        FLink->WithComponent([&] {
            limit = FWatchdog->MsUntilLimitExceeded(FSettings.MaxTimeAfterBeginning,
                                                    FSettings.MaxTimeAfterLastOutput,
                                                    FSettings.TimeLimitUnitMs);
        });
        if (limit >= 0) due = limit;
    }
    return static_cast<DWORD>(std::clamp<std::int64_t>(due, 0, LongestWaitMs));
}

bool TRunnerThread::ReadChunk(std::size_t& got) {
    got = 0;
    DWORD waiting = 0;
    // Only how much waits: the read copies the bytes.
    if (!PeekNamedPipe(FOutputRead, nullptr, 0, nullptr, &waiting, nullptr) &&
        GetLastError() == ERROR_BROKEN_PIPE)
        FOutputEnded = true;
    if (waiting == 0) return false;
    if (waiting > FBuffer.size()) FBuffer.resize(waiting);
    std::fill(FBuffer.begin(), FBuffer.end(), 0);
    DWORD read = 0;
    ReadPipeWaiting(FOutputRead, FBuffer.data(), static_cast<DWORD>(FBuffer.size()), &read);
    got = read;
    // Output is the child's sign of life whatever its bytes, also those no line shows (NULs).
    if (read > 0 && FSettings.IdleIsChildSilence)
        FLink->WithComponent([this] { FWatchdog->ResetIdle(); });
    FLines.AssembleChunk(std::string_view(FBuffer.data(), read));
    return read > 0;
}

bool TRunnerThread::LimitExceeded() {
    // While the main thread has not taken the last lines, the child may only be waiting for it.
    const bool idleJudged = !(FSettings.IdleIsChildSilence && FInHandOver);
    bool total = false;
    bool idle = false;
    FLink->WithComponent([&] {
        total = FWatchdog->TimeLimitExceeded(FSettings.MaxTimeAfterBeginning, 0,
                                             FSettings.TimeLimitUnitMs);
        idle = idleJudged && FWatchdog->TimeLimitExceeded(0, FSettings.MaxTimeAfterLastOutput,
                                                          FSettings.TimeLimitUnitMs);
    });
    // Output waiting in the pipe is read, in the next pass, before silence is judged.
    if (idle && FSettings.IdleIsChildSilence && OutputWaiting()) idle = false;
    return total || idle;
}

bool TRunnerThread::TimeLimitDue() {
    if (FAskedToEndAt)
        return FSettings.KillAfterMs > 0 && std::chrono::steady_clock::now() - *FAskedToEndAt >=
                                                std::chrono::milliseconds(FSettings.KillAfterMs);
    if (!LimitExceeded()) return false;
    if (!FSettings.OnTimeLimit) return true;
    AskToEnd();
    return false;
}

void TRunnerThread::AskToEnd() {
    FAskedToEndAt = std::chrono::steady_clock::now();
    const bool componentAlive = ComponentAlive();
    // A failing handler must not keep the limit from ending the child.
    try {
        if (componentAlive) FSettings.OnTimeLimit(FLink->Component.Sender, FProcessId);
    } catch (...) {
        FAskedToEndAt.reset();
        FSettings.OnTimeLimit = nullptr;
    }
}

void TRunnerThread::HandOver(const std::function<void()>& call) {
    // The clock is read only where the hand-over's time is excluded from idle.
    const auto began = FSettings.IdleIsChildSilence ? std::chrono::steady_clock::now()
                                                    : std::chrono::steady_clock::time_point{};
    FInHandOver = true;
    ScopeExit handedOver([&] {
        FInHandOver = false;
        if (!FSettings.IdleIsChildSilence) return;
        FLastLook = std::chrono::steady_clock::now();
        FLink->WithComponent([&] { FWatchdog->ExcludeFromIdle(Nanoseconds(FLastLook - began)); });
    });
    Synchronize(call, HandOverCheckEvery, [this] { EndChildIfDue(); });
}

void TRunnerThread::ExcludeUnwatchedTime() {
    const auto now = std::chrono::steady_clock::now();
    const auto gap = now - FLastLook;
    FLastLook = now;
    if (gap > UnwatchedAfter)
        FLink->WithComponent(
            [&] { FWatchdog->ExcludeFromIdle(Nanoseconds(gap - UnwatchedAfter)); });
}

bool TRunnerThread::OutputWaiting() {
    DWORD waiting = 0;
    return PeekNamedPipe(FOutputRead, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0;
}

void TRunnerThread::EndChildIfDue() {
    if (FEndedAs != rsRunning || !FProcess) return;
    if (Terminated())
        FEndedAs = rsStopped;
    else if (TimeLimitDue())
        FEndedAs = rsTimedOut;
    else
        return;
    TerminateProcessTree(FProcess, 0);
}

std::string TRunnerThread::MessageFor(const std::exception_ptr& error) const {
    try {
        std::rethrow_exception(error);
    } catch (const TCreatePipeError& failure) {
        return failure.Message();
    } catch (const TCreateProcessError& failure) {
        return failure.Message();
    } catch (const std::bad_alloc&) {
        return "Not enough memory to go on running " + FSettings.CommandLine + ".";
    } catch (...) {
        return {};
    }
}

bool TRunnerThread::ComponentAlive() {
    std::lock_guard guard(FLink->Lock);
    return !FLink->ComponentGone;
}

void TRunnerThread::RestoreFailureCode() {
    // Only where unwinding lost it: setting it anew would drop what else the platform keeps with
    // the error (the POSIX stand-in keeps its errno, for the message).
    if (FFailed && GetLastError() != FFailureCode) SetLastError(FFailureCode);
}

void TRunnerThread::FinalStage(const std::exception_ptr& error) {
    bool childCreated = FRunState >= rsRunning;
    // Before a child existed there is no exit code; the reason it could not start stands in.
    DWORD exitCode = childCreated ? FExitCode : GetLastError();
    const bool componentAlive = ComponentAlive();
    // A failing handler must not keep the run from recording how it ended.
    if (FSettings.OnTerminated && componentAlive) {
        try {
            FSettings.OnTerminated(FLink->Component.Sender, exitCode);
        } catch (...) {
        }
    }
    if (!IsFinalState(FRunState)) RecordFailure(error);
    SetFreeOnTerminate(true);
    Terminate();
}

void TRunnerThread::RecordFailure(const std::exception_ptr& error) {
    TRunFailure failure{FRunState, GetLastError(), {}, {}};
    try {
        failure.SystemText = SystemMessage(failure.SystemError);
        if (error && IsToldToUser(error)) failure.Message = MessageFor(error);
    } catch (const std::bad_alloc&) {
        // Out of memory once more: the failure is still recorded, without its texts.
    }
    FRunState = static_cast<TRunState>(FRunState + 1);
    FLink->WithComponent([&] {
        TRunResults& results = *FLink->Component.Results;
        results.SetFailure(failure);
        results.ResultCode = failure.SystemError;
        results.RunState = FRunState;
    });
    if (FSettings.OnFailure && ComponentAlive()) {
        try {
            FSettings.OnFailure(FLink->Component.Sender, failure);
        } catch (...) {
        }
    }
}

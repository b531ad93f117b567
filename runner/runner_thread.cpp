#include "runner/runner_thread.h"

#include "platform/support/scope_exit.h"
#include "platform/toolkit/core/application_core.h"
#include "runner/run_link.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace {
constexpr std::size_t InitialBufferSize = 1024;
constexpr DWORD PollPauseMs = 1;
} // namespace

TRunnerThread::TRunnerThread(TConsoleRunner* runner, std::shared_ptr<TRunLink> link)
    : FRunner(runner), FLink(std::move(link)), FCommandLine(runner->CommandLine),
      FOnNewLine(runner->OnNewLine), FOnTerminated(runner->OnTerminated),
      FWatchdog(runner->FWatchdog), FMaxTimeAfterBeginning(runner->MaxTimeAfterBeginning),
      FMaxTimeAfterLastOutput(runner->MaxTimeAfterLastOutput),
      FPriorityClass(runner->PriorityClass), FShowWindow(runner->ShowWindow),
      FCreationFlag(runner->CreationFlag) {
    runner->FPendingInput->Clear();
    FLink->Worker = this;
    Start();
}

TRunnerThread::~TRunnerThread() {
    std::lock_guard guard(FLink->Lock);
    FLink->Finished = true;
    FLink->Worker = nullptr;
}

void TRunnerThread::SetRunState(TRunState state) {
    FRunState = state;
    WithComponent([&] { FRunner->FRunState = state; });
}

void TRunnerThread::SetResultCode(DWORD code) {
    WithComponent([&] { FRunner->FResultCode = code; });
}

void TRunnerThread::Execute() {
    if (Terminated()) return;
    try {
        RunChild();
    } catch (const TCreatePipeError& error) {
        Application().ShowErrorBox(error.Message());
    } catch (const TCreateProcessError& error) {
        Application().ShowErrorBox(error.Message());
    }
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
        HANDLE outputWrite = nullptr;
        if (!CreatePipe(&inputRead, &FInputWrite, &security, 0))
            Fail(TCreatePipeError("Could not create the input pipe for " + FCommandLine));
        if (!CreatePipe(&FOutputRead, &outputWrite, &security, 0)) {
            DWORD failure = GetLastError();
            CloseHandle(inputRead);
            CloseHandle(FInputWrite);
            SetLastError(failure);
            Fail(TCreatePipeError("Could not create the output pipe for " + FCommandLine));
        }
        ScopeExit pipes([&] {
            CloseHandle(inputRead);
            CloseHandle(outputWrite);
            CloseHandle(FOutputRead);
            CloseHandle(FInputWrite);
        });
        // A child that never reads its input must not be able to block the worker.
        DWORD noWait = PIPE_NOWAIT;
        SetNamedPipeHandleState(FInputWrite, &noWait, nullptr, nullptr);

        SetRunState(rsCreatingProcess);
        STARTUPINFOA startup{};
        GetStartupInfoA(&startup);
        startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
        startup.wShowWindow = ShowWindowValue(FShowWindow);
        startup.hStdInput = inputRead;
        startup.hStdOutput = outputWrite;
        startup.hStdError = outputWrite;
        PROCESS_INFORMATION process{};
        std::string commandLine = FCommandLine;
        if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                            CreationFlagValue(FCreationFlag) | FPriorityClass, nullptr, nullptr,
                            &startup, &process))
            Fail(TCreateProcessError(FCommandLine + " doesn't exist."));
        ScopeExit processStage([&] {
            if (FExitCode == STILL_ACTIVE) TerminateProcess(process.hProcess, 0);
            WithComponent([this] { FWatchdog->StopCounting(); });
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        });

        WithComponent([this] { FWatchdog->StartCounting(); });
        FExitCode = STILL_ACTIVE;
        SetRunState(rsRunning);
        FAssembler.Reset();
        FLastWasPartial = false;
        PollLoop(process.hProcess);
        if (!FAssembler.PartialLine.empty()) DeliverLine(FAssembler.PartialLine, otBeginningOfLine);
    } catch (...) {
        error = std::current_exception();
        if (FFailed) SetLastError(FFailureCode);
    }
    FinalStage();
    if (error) std::rethrow_exception(error);
}

void TRunnerThread::PollLoop(HANDLE process) {
    for (;;) {
        GetExitCodeProcess(process, &FExitCode);
        DWORD copied = 0;
        DWORD waiting = 0;
        PeekNamedPipe(FOutputRead, FBuffer.data(), static_cast<DWORD>(FBuffer.size()), &copied,
                      &waiting, nullptr);
        if (copied > 0) {
            if (waiting > FBuffer.size()) FBuffer.resize(waiting);
            std::fill(FBuffer.begin(), FBuffer.end(), 0);
            DWORD read = 0;
            ReadFile(FOutputRead, FBuffer.data(), static_cast<DWORD>(FBuffer.size()), &read,
                     nullptr);
            AssembleChunk(std::string_view(FBuffer.data(), read));
        } else {
            FeedInput();
        }
        Sleep(PollPauseMs);

        if (FExitCode != STILL_ACTIVE) {
            SetRunState(rsFinished);
            SetResultCode(FExitCode);
            return;
        }
        if (Terminated()) {
            SetRunState(rsStopped);
            return;
        }
        bool exceeded = false;
        WithComponent([&] {
            exceeded =
                FWatchdog->TimeLimitExceeded(FMaxTimeAfterBeginning, FMaxTimeAfterLastOutput);
        });
        if (exceeded) {
            SetRunState(rsTimedOut);
            return;
        }
    }
}

void TRunnerThread::FinalStage() {
    bool childCreated = FRunState >= rsRunning;
    // Before a child existed there is no exit code; the reason it could not start stands in.
    DWORD exitCode = childCreated ? FExitCode : GetLastError();
    if (FOnTerminated) {
        bool componentAlive;
        {
            std::lock_guard guard(FLink->Lock);
            componentAlive = !FLink->ComponentGone;
        }
        // A failing handler must not keep the run from recording how it ended.
        if (componentAlive) {
            try {
                FOnTerminated(FRunner, exitCode);
            } catch (...) {
            }
        }
    }
    switch (FRunState) {
    case rsStarting:
    case rsCreatingPipes:
    case rsCreatingProcess:
    case rsRunning: {
        DWORD lastError = GetLastError();
        SetRunState(static_cast<TRunState>(FRunState + 1));
        SetResultCode(lastError);
        break;
    }
    default:
        break;
    }
    SetFreeOnTerminate(true);
    Terminate();
}

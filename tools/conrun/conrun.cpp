// conrun: the console runner as a command, on POSIX and Windows alike. Runs on the toolkit core's
// pump, without a window.
#include "platform/support/standard_descriptors.h"
#include "platform/toolkit/core/application_core.h"
#include "platform/toolkit/core/main_thread.h"
#include "runner/console_runner.h"
#include "tools/conrun/conrun_options.h"
#include "tools/conrun/end_requests.h"
#include "tools/conrun/end_signal.h"
#include "tools/conrun/exit_status.h"
#include "tools/conrun/input_forwarder.h"
#include "tools/conrun/job_control.h"
#include "tools/conrun/line_printer.h"
#include "tools/conrun/main_wait.h"
#include "tools/conrun/output_sink.h"
#include "tools/conrun/outside_limit.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iostream>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>

using namespace conrun;

namespace {

// Output held for a reader that is behind; beyond it the hand-over waits for the reader.
constexpr std::size_t kHoldLimit = 1024 * 1024;
// A process the child leaves holding its output may still print after the child's end: read until
// the pipe's end or this long a silence (a daemon that holds the pipe quietly costs this much).
constexpr std::int32_t kDrainAfterExitMs = 500;
// The child's pipes: a fast writer or reader goes on while the worker pauses or prints.
constexpr DWORD kChildPipeBytes = 1024 * 1024;
// What conrun tells of a run that failed, from its record: the stage, the command line and the
// system's reason.
void ReportFailure(const TRunFailure& failure, const std::string& commandLine) {
    const std::string quoted = "'" + commandLine + "'";
    std::string what;
    switch (failure.Stage) {
    case rsCreatingProcess:
        what = "failed to run command " + quoted;
        break;
    case rsCreatingPipes:
        what = "could not make the pipes for " + quoted;
        break;
    case rsStarting:
        what = "could not prepare the run of " + quoted;
        break;
    default:
        what = "the run of " + quoted + " failed";
        break;
    }
    std::cerr << "conrun: " << what << ": " << failure.SystemText << std::endl;
}

// TEXT on the standard output, or 125 with the reason when it cannot be written.
int PrintText(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return kExitOk;
    std::cerr << "conrun: write error: " << std::strerror(errno) << std::endl;
    return kExitWriteError;
}

// The earliest of the times given.
std::optional<MainWait::Clock::time_point>
Earliest(std::initializer_list<std::optional<MainWait::Clock::time_point>> times) {
    std::optional<MainWait::Clock::time_point> earliest;
    for (const auto& time : times)
        if (time && (!earliest || *time < *earliest)) earliest = time;
    return earliest;
}

int Run(const Options& options) {
    WatchLimitRequests(options.endSignal);
    // Outlives the runner, so that the run's last wake-up finds it.
    std::optional<MainWait> wait;
    try {
        wait.emplace();
    } catch (const std::system_error& error) {
        std::cerr << "conrun: cannot make its wake-up: " << error.code().message() << std::endl;
        return kExitOwnFailure;
    }
    TConsoleRunner runner(nullptr);
    OutputSink sink;
    LinePrinter printer(sink, options.trace);
    // A failure is told once the run has ended, from its record.
    runner.OnFailure = nullptr;

    runner.CommandLine = options.commandLine;
    runner.MaxTimeAfterBeginning = options.maxTimeMs;
    runner.MaxTimeAfterLastOutput = options.maxIdleMs;
    runner.TimeLimitUnitMs = 1;
    runner.IdleIsChildSilence = true;
    if (const auto signal = options.endSignal) {
        runner.OnTimeLimit = [signal](TObject*, DWORD processId) {
            AskProgramToEnd(processId, *signal);
        };
        runner.KillAfterMs = options.killAfterMs;
    }
    // STILL_ACTIVE when the run had to end the program itself.
    std::atomic<DWORD> exitCodeAtEnd{STILL_ACTIVE};
    runner.OnTerminated = [&](TObject*, DWORD exitCode) { exitCodeAtEnd = exitCode; };
    runner.InputToOutput = options.echo;
    // The lines go straight out; keeping them would make a long run hold all its output.
    runner.CollectLines = false;
    runner.HandOverByChunk = true;
    // Printed as it comes, a trace too: a long open line is never held or printed again.
    runner.OpenLineInPieces = true;
    runner.PauseOnlyWhenIdle = true;
    runner.WaitInsteadOfPause = true;
    runner.DrainAfterExitMs = kDrainAfterExitMs;
    runner.PipeBufferBytes = kChildPipeBytes;
    // Without input to hand on the child needs no pipe for it.
    runner.ChildInputIsNull = options.inputs.empty() && StandardInput::IsNullDevice();
    // A conrun killed outright takes its child with it, as timeout does.
    runner.ChildEndsWithProgram = true;

    bool stopRequested = false;
    auto stopOnce = [&] {
        if (!stopRequested) runner.Stop();
        stopRequested = true;
    };
    // A request to end or a failed output ends the run.
    auto mustEnd = [&] { return EndRequestStatus() != 0 || sink.Failed(); };
    auto keepHoldLimit = [&] {
        if (sink.Held() > kHoldLimit && !sink.WaitBelow(kHoldLimit / 2, mustEnd)) stopOnce();
    };
    runner.OnNewLine = [&](TObject*, const std::string& line, TOutputType type) {
        printer.Print(line, type);
        keepHoldLimit();
    };
    runner.OnNewLines = [&](TObject*, std::string_view lines) {
        printer.PrintLines(lines);
        keepHoldLimit();
    };
    OutsideLimit outsideLimit(runner, options);
    InputForwarder forwarder(runner);

    try {
        runner.Start();
    } catch (const std::system_error& error) {
        // No worker, so no child either.
        std::cerr << "conrun: cannot start a thread: " << error.code().message() << std::endl;
        return kExitOwnFailure;
    }
    for (const auto& input : options.inputs)
        runner.PendingInput()->Add(input);

    // Every pass follows something that happened, or a time that came.
    while (runner.Running()) {
        const auto nextJobControlPass = PassJobControl(runner.ProcessId());
        if (mustEnd()) {
            stopOnce();
        } else {
            outsideLimit.Pass();
            forwarder.Pump();
        }
        Application().ProcessMessages();
        sink.Flush();
        if (!runner.Running()) break;
        wait->Wait({forwarder.WaitsForInput() && !stopRequested, sink.Held() > 0,
                    Earliest({nextJobControlPass, outsideLimit.NextDue(),
                              TMainThread::Instance().NextTimerDue()}),
                    runner.RunState() >= rsRunning});
    }
    Application().ProcessMessages();
    PassJobControl(0);
    RunEnded();

    const bool endedByRequest = stopRequested && EndRequestStatus() != 0;
    const bool timedOut = outsideLimit.Reached() || runner.RunState() == rsTimedOut;
    const bool killedAtLimit = timedOut && options.endSignal &&
                               (outsideLimit.Killed() || EndsAtOnce(*options.endSignal) ||
                                (runner.RunState() == rsTimedOut && exitCodeAtEnd == STILL_ACTIVE));
    printer.PrintEnd(timedOut && !endedByRequest ? rsTimedOut : runner.RunState(),
                     runner.ResultCode());
    // After a request to end, only what the output takes at once: conrun was told to end.
    sink.Flush();
    sink.WaitBelow(0, [] { return EndRequestStatus() != 0; });
    if (const auto failure = runner.Failure()) ReportFailure(*failure, options.commandLine);
    if (sink.Broken()) return kExitBrokenPipe;
    if (sink.Failed()) {
        std::cerr << "conrun: write error: " << sink.Reason() << std::endl;
        return kExitWriteError;
    }
    // A request that cut the run or its output short.
    if (EndRequestStatus() != 0 && (endedByRequest || sink.Held() > 0)) return EndRequestStatus();
    if (timedOut) return killedAtLimit ? kExitKilledAtLimit : kExitTimedOut;
    return ExitStatusOfRun(runner.RunState(), runner.ResultCode());
}

} // namespace

int main(int argc, char** argv) {
    // First: a descriptor conrun opens must not land on a closed 0, 1 or 2.
    OpenMissingStandardDescriptors();
    WatchEndRequests();
    WatchJobControl();

    try {
        std::string error;
        auto options = ParseOptions({argv + 1, argv + argc}, error);
        if (options && options->help) return PrintText(kUsage);
        if (options && options->version) return PrintText("conrun " QUORPEL_VERSION "\n");
        if (options && options->commandLine.empty()) error = "the command line is empty";
        if (!options || !error.empty()) {
            std::cerr << "conrun: " << error << "\nTry 'conrun --help'.\n";
            return kExitUsage;
        }
        return Run(*options);
    } catch (const std::system_error& error) {
        std::cerr << "conrun: " << error.code().message() << std::endl;
    } catch (const std::bad_alloc&) {
        std::cerr << "conrun: out of memory" << std::endl;
    }
    return kExitOwnFailure;
}

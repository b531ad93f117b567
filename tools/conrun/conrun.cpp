// conrun: the console runner as a command, on POSIX and Windows alike. Runs on the toolkit core's
// pump, without a window.
#include "platform/support/standard_descriptors.h"
#include "platform/toolkit/core/application_core.h"
#include "runner/console_runner.h"
#include "tools/conrun/conrun_options.h"
#include "tools/conrun/end_requests.h"
#include "tools/conrun/end_signal.h"
#include "tools/conrun/exit_status.h"
#include "tools/conrun/input_forwarder.h"
#include "tools/conrun/job_control.h"
#include "tools/conrun/line_printer.h"
#include "tools/conrun/output_sink.h"

#include <iostream>

using namespace conrun;

namespace {

// Output held for a reader that is behind; beyond it the hand-over waits for the reader.
constexpr std::size_t kHoldLimit = 1024 * 1024;
// A process the child leaves holding its output may still print after the child's end: read until
// the pipe's end or this long a silence (a daemon that holds the pipe quietly costs this much).
constexpr std::int32_t kDrainAfterExitMs = 500;
// The child's pipes: a fast writer or reader goes on while the worker pauses or prints.
constexpr DWORD kChildPipeBytes = 1024 * 1024;
// End requests wake nobody, so the main thread looks at them, and at standard input, this often;
// while input flows or fills the queue, sooner: a pipe holds little, and its writer waits for
// each look; a fast child empties a full queue well within a look.
constexpr auto kLookEvery = std::chrono::milliseconds(10);
constexpr auto kLookWhileInputFlows = std::chrono::milliseconds(1);

// The window's error box text, and for a start that failed the system's reason.
void ReportFailure(const TRunFailure& failure) {
    if (failure.Message.empty()) return;
    std::cerr << failure.Message << '\n';
    if (failure.Stage == rsCreatingPipes || failure.Stage == rsCreatingProcess)
        std::cerr << failure.SystemText << '\n';
    std::cerr.flush();
}

} // namespace

int main(int argc, char** argv) {
    WatchEndRequests();
    WatchJobControl();
    OpenMissingStandardDescriptors();

    std::string error;
    auto options = ParseOptions({argv + 1, argv + argc}, error);
    if (options && options->help) {
        std::cout << kUsage;
        return kExitOk;
    }
    if (options && options->commandLine.empty()) error = "the command line is empty";
    if (!options || !error.empty()) {
        std::cerr << "conrun: " << error << "\nTry 'conrun --help'.\n";
        return kExitUsage;
    }

    TConsoleRunner runner(nullptr);
    OutputSink sink;
    LinePrinter printer(sink, options->trace);
    // A failure is told once the run has ended, from its record.
    runner.OnFailure = nullptr;

    runner.CommandLine = options->commandLine;
    runner.MaxTimeAfterBeginning = options->maxTimeMs;
    runner.MaxTimeAfterLastOutput = options->maxIdleMs;
    runner.TimeLimitUnitMs = 1;
    runner.IdleIsChildSilence = true;
    if (const auto signal = options->endSignal) {
        runner.OnTimeLimit = [signal](TObject*, DWORD processId) {
            SendToProgram(processId, *signal);
        };
        runner.KillAfterMs = options->killAfterMs;
    }
    runner.InputToOutput = options->echo;
    // The lines go straight out; keeping them would make a long run hold all its output.
    runner.CollectLines = false;
    runner.HandOverByChunk = true;
    // Printed as it comes; a trace shows the deliveries of the window's rule, the whole line.
    runner.OpenLineInPieces = !options->trace;
    runner.PauseOnlyWhenIdle = true;
    runner.WaitInsteadOfPause = true;
    runner.DrainAfterExitMs = kDrainAfterExitMs;
    runner.PipeBufferBytes = kChildPipeBytes;

    bool stopRequested = false;
    auto stopOnce = [&] {
        if (!stopRequested) runner.Stop();
        stopRequested = true;
    };
    // A request to end or a failed output ends the run.
    auto mustEnd = [&] { return EndRequestStatus() != 0 || sink.Failed(); };
    runner.OnNewLine = [&](TObject*, const std::string& line, TOutputType type) {
        printer.Print(line, type);
        if (sink.Held() > kHoldLimit && !sink.WaitBelow(kHoldLimit / 2, mustEnd)) stopOnce();
    };

    runner.Start();
    for (const auto& input : options->inputs)
        runner.PendingInput()->Add(input);
    InputForwarder forwarder(runner);

    while (runner.Running()) {
        PassJobControl(runner.ProcessId());
        bool inputFlows = false;
        if (mustEnd())
            stopOnce();
        else
            inputFlows = forwarder.Pump() || forwarder.Full();
        Application().RunUntil([&] { return !runner.Running(); },
                               inputFlows ? kLookWhileInputFlows : kLookEvery);
        sink.Flush();
    }
    Application().ProcessMessages();
    PassJobControl(0);
    RunEnded();
    if (const auto failure = runner.Failure()) ReportFailure(*failure);

    printer.PrintEnd(runner.RunState(), runner.ResultCode());
    // After a request to end, only what the output takes at once: conrun was told to end.
    sink.Flush();
    sink.WaitBelow(0, [] { return EndRequestStatus() != 0; });
    if (sink.Broken()) return kExitBrokenPipe;
    if (sink.Failed()) {
        std::cerr << "conrun: write error: " << sink.Reason() << std::endl;
        return kExitWriteError;
    }
    if (EndRequestStatus() != 0 && runner.RunState() == rsStopped) return EndRequestStatus();
    return ExitStatusOfRun(runner.RunState(), runner.ResultCode());
}

// conrun on Windows: the console runner as a command, on the toolkit core's pump. The same lines,
// traces and statuses as on POSIX; Ctrl-C, Ctrl-Break and closing the console end the run and the
// child's tree (its job). conrun's own standard input is not forwarded to the child here.
#include "platform/toolkit/core/application_core.h"
#include "runner/console_runner.h"
#include "tools/conrun/conrun_options.h"
#include "tools/conrun/exit_status.h"
#include "tools/conrun/interrupts.h"
#include "tools/conrun/line_printer.h"
#include "tools/conrun/output_sink.h"

#include <iostream>

using namespace conrun;

namespace {

constexpr int kStdout = 1;
constexpr auto kLookEvery = std::chrono::milliseconds(10);

int ExitStatus(TRunState state, DWORD resultCode) {
    switch (state) {
    case rsFinished:
        return static_cast<int>(resultCode & 0xFF);
    case rsTimedOut:
        return kExitTimedOut;
    case rsStopped:
        return kExitInterrupted;
    case rsProcessFailed:
        return resultCode == ERROR_FILE_NOT_FOUND || resultCode == ERROR_PATH_NOT_FOUND
                   ? kExitNotFound
                   : kExitCannotRun;
    default:
        return kExitCannotRun;
    }
}

} // namespace

int main(int argc, char** argv) {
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
    WatchForInterrupts();

    TConsoleRunner runner(nullptr);
    OutputSink sink(kStdout);
    LinePrinter printer(sink, options->trace);

    Application().SetTitle("conrun");
    Application().SetOnErrorBox(
        [](const std::string&, const std::string& text) { std::cerr << text << std::endl; });

    runner.CommandLine = options->commandLine;
    runner.MaxTimeAfterBeginning = options->maxTime;
    runner.MaxTimeAfterLastOutput = options->maxIdle;
    runner.InputToOutput = options->echo;
    // The lines go straight out; keeping them would make a long run hold all its output.
    runner.CollectLines = false;
    runner.OnNewLine = [&](TObject*, const std::string& line, TOutputType type) {
        printer.Print(line, type);
    };

    runner.Start();
    for (const auto& input : options->inputs)
        runner.PendingInput()->Add(input);

    bool stopRequested = false;
    while (runner.Running()) {
        if ((InterruptRequested() || sink.Error() != 0) && !stopRequested) {
            runner.Stop();
            stopRequested = true;
        }
        Application().RunUntil([&] { return !runner.Running(); }, kLookEvery);
        sink.Flush();
    }
    Application().ProcessMessages();
    RunEnded();

    printer.PrintEnd(runner.RunState(), runner.ResultCode());
    sink.Flush();
    if (sink.Broken()) return kExitBrokenPipe;
    if (sink.Error() != 0) {
        std::cerr << "conrun: write error" << std::endl;
        return kExitWriteError;
    }
    return ExitStatus(runner.RunState(), runner.ResultCode());
}

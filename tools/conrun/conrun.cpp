// conrun: the console runner as a command. Runs on the toolkit core's pump, without a window.
#include "platform/toolkit/core/application_core.h"
#include "runner/console_runner.h"
#include "tools/conrun/conrun_options.h"
#include "tools/conrun/interrupts.h"

#include <atomic>
#include <cstdio>
#include <iostream>

namespace {

void WriteOut(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

std::string EscapeForTrace(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\r')
            escaped += "\\r";
        else if (c == '\n')
            escaped += "\\n";
        else
            escaped += c;
    }
    return escaped;
}

int ExitStatus(const TConsoleRunner& runner) {
    switch (runner.RunState()) {
    case rsFinished:
        return static_cast<int>(runner.ResultCode() & 0xFF);
    case rsTimedOut:
        return 124;
    case rsStopped:
        return 130;
    case rsProcessFailed:
        return runner.ResultCode() == ERROR_FILE_NOT_FOUND ||
                       runner.ResultCode() == ERROR_PATH_NOT_FOUND
                   ? 127
                   : 126;
    default:
        return 126;
    }
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    auto options = ParseConrunOptions({argv + 1, argv + argc}, error);
    if (options && options->Help) {
        std::cout << ConrunUsage;
        return 0;
    }
    if (options && options->CommandLine.empty()) error = "the command line is empty";
    if (!options || !error.empty()) {
        std::cerr << "conrun: " << error << "\nTry 'conrun --help'.\n";
        return 2;
    }

    conrun::WatchForInterrupts();

    Application().SetTitle("conrun");
    Application().SetOnErrorBox(
        [](const std::string&, const std::string& text) { std::cerr << text << std::endl; });

    TConsoleRunner runner(nullptr);
    runner.CommandLine = options->CommandLine;
    runner.MaxTimeAfterBeginning = options->MaxTime;
    runner.MaxTimeAfterLastOutput = options->MaxIdle;
    runner.InputToOutput = options->Echo;

    std::string openLine;
    bool trace = options->Trace;
    runner.OnNewLine = [&](TObject*, const std::string& line, TOutputType type) {
        if (trace) {
            WriteOut((type == otEntireLine ? "E|" : "B|") + EscapeForTrace(line) + "\n");
        } else if (type == otEntireLine) {
            openLine.clear();
            // An echoed input line carries its own line break.
            std::string text = line;
            if (text.ends_with("\r\n"))
                text.resize(text.size() - 2);
            else if (text.ends_with('\n'))
                text.pop_back();
            WriteOut(text + "\n");
        } else {
            openLine = line;
        }
    };

    runner.Start();
    for (const auto& input : options->Inputs)
        runner.PendingInput()->Add(input);

    bool stopRequested = false;
    while (runner.Running()) {
        if (conrun::InterruptRequested() && !stopRequested) {
            runner.Stop();
            stopRequested = true;
        }
        // Signals wake nobody, so look at the flag a few times a second.
        Application().RunUntil([&] { return !runner.Running(); }, std::chrono::milliseconds(20));
    }
    Application().ProcessMessages();
    conrun::RunEnded();

    if (trace)
        WriteOut(std::string("state=") + RunStateName(runner.RunState()) +
                 " result=" + std::to_string(runner.ResultCode()) + "\n");
    else
        WriteOut(openLine);
    return ExitStatus(runner);
}

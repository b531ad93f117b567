// Milliseconds from Start to the first line on the main thread, for a child that prints at once;
// the median of the runs. RUNS [wait]: with "wait", the runner waits between passes, as conrun's
// runs do, instead of the window's 1 ms pause.
#include "bench/support/bench_support.h"
#include "bench/support/median.h"
#include "platform/toolkit/core/application_core.h"
#include "platform/winapi/command_line.h"
#include "runner/console_runner.h"
#include "tests/support/child_helper_path.h"

#include <optional>
#include <string>

int main(int argc, char** argv) {
    const long runs = bench::CountArgument(argc, argv, 50);
    TConsoleRunner runner(nullptr);
    runner.WaitInsteadOfPause = argc > 2 && std::string(argv[2]) == "wait";
    runner.CommandLine = QuoteArgument(ChildHelperPath()) + " out \"x\\n\"";
    std::optional<bench::Clock::time_point> firstLine;
    runner.OnNewLine = [&](TObject*, const std::string&, TOutputType) {
        if (!firstLine) firstLine = bench::Clock::now();
    };

    std::vector<double> milliseconds;
    for (long i = 0; i < runs; ++i) {
        firstLine.reset();
        const auto start = bench::Clock::now();
        runner.Start();
        Application().RunUntil([&] { return firstLine.has_value(); }, std::chrono::seconds(10));
        bench::Expect(firstLine.has_value(), "the first line");
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(*firstLine - start).count());
        Application().RunUntil([&] { return !runner.Running(); }, std::chrono::seconds(10));
    }
    bench::Report(bench::Median(milliseconds));
}

// Lines per second from a flooding child through TConsoleRunner into a TStringList, the main
// thread pumping the toolkit core's queue.
#include "bench/support/bench_support.h"
#include "platform/toolkit/core/application_core.h"
#include "runner/console_runner.h"

int main(int argc, char** argv) {
    const long count = bench::CountArgument(argc, argv, 1000000);
    TStringList target;
    TConsoleRunner runner(nullptr);
    runner.CommandLine = bench::FloodCommandLine(count);
    runner.SetTargetLines(&target);

    const auto start = bench::Clock::now();
    runner.Start();
    Application().RunUntil([&] { return !runner.Running(); }, std::chrono::minutes(5));
    const double seconds = bench::SecondsSince(start);

    bench::Expect(runner.RunState() == rsFinished, "the child to finish");
    bench::Expect(target.Count() == count, "every line in the target");
    bench::Expect(target.Get(static_cast<int>(count - 1)) == "line " + std::to_string(count),
                  "the last line intact");
    bench::Report(static_cast<double>(count) / seconds);
}

// CPU time of this process (children excluded) while TConsoleRunner waits on a child that sleeps
// without output, as a share of one core.
#include "bench/idle/cpu_share.h"
#include "bench/support/bench_support.h"
#include "platform/toolkit/core/application_core.h"
#include "platform/winapi/command_line.h"
#include "runner/console_runner.h"
#include "tests/support/child_helper_path.h"

int main(int argc, char** argv) {
    const long sleepMs = bench::CountArgument(argc, argv, 10000);
    TStringList target;
    TConsoleRunner runner(nullptr);
    runner.CommandLine = QuoteArgument(ChildHelperPath()) + " sleep " + std::to_string(sleepMs);
    runner.SetTargetLines(&target);

    bench::CpuShare share;
    runner.Start();
    Application().RunUntil([&] { return !runner.Running(); }, std::chrono::minutes(5));
    const double percent = share.PercentOfOneCore();

    bench::Expect(runner.RunState() == rsFinished && target.Count() == 0, "a silent, finished run");
    bench::Report(percent);
}

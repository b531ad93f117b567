// Milliseconds from posix_spawn to the first line read from a blocking pipe, for a child that
// prints at once; the median of the runs. The floor of any way to start a child on pipes.
#include "bench/support/bench_support.h"
#include "bench/support/median.h"

#include <cstring>
#include <unistd.h>

namespace {
double FirstLineMs() {
    const auto start = bench::Clock::now();
    const auto child = bench::SpawnHelper({"out", "x\\n"});
    char buffer[64];
    ssize_t got = 0;
    while (got <= 0 || std::memchr(buffer, '\n', static_cast<std::size_t>(got)) == nullptr)
        if ((got = read(child.Output, buffer, sizeof buffer)) <= 0) break;
    const double ms =
        std::chrono::duration<double, std::milli>(bench::Clock::now() - start).count();
    bench::Expect(got > 0, "the first line");
    bench::Finish(child);
    return ms;
}
} // namespace

int main(int argc, char** argv) {
    const long runs = bench::CountArgument(argc, argv, 50);
    std::vector<double> milliseconds;
    for (long i = 0; i < runs; ++i)
        milliseconds.push_back(FirstLineMs());
    bench::Report(bench::Median(milliseconds));
}

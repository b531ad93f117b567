// The physical limit: lines per second of a flooding child read from a plain pipe with read()
// and counted, nothing else.
#include "bench/support/bench_support.h"

#include <algorithm>
#include <unistd.h>

int main(int argc, char** argv) {
    const long count = bench::CountArgument(argc, argv, 1000000);
    const auto start = bench::Clock::now();
    const auto child = bench::SpawnHelper(bench::FloodArguments(count));

    long lines = 0;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        ssize_t got = read(child.Output, buffer.data(), buffer.size());
        if (got <= 0) break;
        lines += std::count(buffer.data(), buffer.data() + got, '\n');
    }
    bench::Finish(child);
    const double seconds = bench::SecondsSince(start);

    bench::Expect(lines == count, "every line");
    bench::Report(static_cast<double>(count) / seconds);
}

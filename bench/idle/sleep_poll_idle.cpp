// The floor of any design that polls every millisecond: a thread doing nothing but Sleep(1) for
// as long, its CPU time as a share of one core.
#include "bench/idle/cpu_share.h"
#include "bench/support/bench_support.h"
#include "platform/winapi/winapi.h"

#include <thread>

int main(int argc, char** argv) {
    const long sleepMs = bench::CountArgument(argc, argv, 10000);
    bench::CpuShare share;
    std::thread poller([&] {
        const auto start = bench::Clock::now();
        while (bench::SecondsSince(start) * 1000 < static_cast<double>(sleepMs))
            Sleep(1);
    });
    poller.join();
    bench::Report(share.PercentOfOneCore());
}

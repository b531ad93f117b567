// The ceiling of a design that hands every line over synchronously: a worker thread sends an
// empty call to the main thread count times while the main thread pumps, nothing else.
#include "bench/support/bench_support.h"
#include "platform/toolkit/core/application_core.h"
#include "platform/toolkit/core/main_thread.h"

#include <atomic>
#include <thread>

int main(int argc, char** argv) {
    const long count = bench::CountArgument(argc, argv, 1000000);
    std::atomic<bool> done{false};
    long ran = 0;

    const auto start = bench::Clock::now();
    std::thread worker([&] {
        for (long i = 0; i < count; ++i)
            TMainThread::Instance().Send([&] { ++ran; });
        done = true;
        TMainThread::Instance().Wake();
    });
    Application().RunUntil([&] { return done.load(); }, std::chrono::minutes(5));
    const double seconds = bench::SecondsSince(start);
    worker.join();

    bench::Expect(ran == count, "every call run");
    bench::Report(static_cast<double>(count) / seconds);
}

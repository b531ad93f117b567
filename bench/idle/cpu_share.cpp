/*
 * Samples the user plus system time of the whole process, all threads together, and a steady clock
 * at construction, then compares both on demand: 0.5 CPU seconds over 10 wall seconds gives 5.
 */
#include "bench/idle/cpu_share.h"

#include <sys/resource.h>

namespace bench {
namespace {
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}
} // namespace

CpuShare::CpuShare() : cpuStart_(CpuSeconds()), wallStart_(Clock::now()) {}

double CpuShare::PercentOfOneCore() const {
    return 100.0 * (CpuSeconds() - cpuStart_) / SecondsSince(wallStart_);
}

} // namespace bench

// This process's CPU time since construction, children excluded, over the wall time.
#pragma once

#include "bench/support/bench_support.h"

namespace bench {

class CpuShare {
public:
    CpuShare();
    double PercentOfOneCore() const;

private:
    double cpuStart_;
    Clock::time_point wallStart_;
};

} // namespace bench

// This process's CPU time since construction, children excluded, over the wall time.
#pragma once

#include "bench/support/bench_support.h"

namespace bench {

class CpuShare {
public:
    CpuShare();
    double PercentOfOneCore() const;

private:
    double FCpuStart;
    Clock::time_point FWallStart;
};

} // namespace bench

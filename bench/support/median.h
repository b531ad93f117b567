// The middle of a sample, for benchmarks that repeat a short measurement inside one process.
#pragma once

#include <vector>

namespace bench {

double Median(std::vector<double> values);

} // namespace bench

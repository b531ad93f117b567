/*
 * Partly sorts its own copy and takes index size / 2: 4, 1, 3, 2 gives 3, the upper middle.
 */
#include "bench/support/median.h"

#include <algorithm>

namespace bench {

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

} // namespace bench

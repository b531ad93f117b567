/*
 * Finds a printed process id; stol stops at the space, so "pid 12 pgid 9" gives 12.
 */
#include "tests/support/processes.h"

namespace testsupport {

long PrintedPid(const std::vector<std::string>& lines) {
    for (const auto& line : lines)
        if (line.rfind("pid ", 0) == 0) return std::stol(line.substr(4));
    return 0;
}

} // namespace testsupport

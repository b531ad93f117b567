// What the tests that run conrun beside coreutils' timeout share: the peer, command lines built of
// parts, a run's status as a shell gives it, and a process's state letter.
#pragma once

#include "tests/conrun/conrun_fixture.h"
#include "tests/support/process.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace conrun_test {

// The peer; the helpers start programs by their paths.
inline constexpr const char* kTimeout = "/usr/bin/timeout";

inline int StatusOf(const testsupport::ProcessResult& result) {
    return result.exitCode >= 0 ? result.exitCode : 128 + result.signal;
}

inline std::vector<std::string> Joined(std::vector<std::string> first,
                                       const std::vector<std::string>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// The state letter of /proc/PID/stat: 'S' for a process asleep in a wait.
inline char StateOf(pid_t pid) {
    const std::string stat = Read("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t end = stat.rfind(')');
    return end == std::string::npos || end + 2 >= stat.size() ? '?' : stat[end + 2];
}

} // namespace conrun_test

// What the tests that run conrun beside coreutils' timeout share: the peer, command lines built of
// parts, a run's status as a shell gives it, a parent killed outright, and a process's state
// letter.
#pragma once

#include "tests/conrun/conrun_fixture.h"
#include "tests/support/process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <string>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>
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

// Starts the parent program (its arguments before the child's) on a child that prints its pid,
// kills the parent outright, and says whether the child then ended by itself: its pid went away
// while the test waited for that (up to 20 s), or, where it is not awaited, the test ended it.
inline bool ChildEndsWithKilledParent(const std::vector<std::string>& parent, bool awaitItsEnd) {
    testsupport::Child program(Joined(parent, {"sh", "-c", "echo $$; exec sleep 30"}));
    EXPECT_TRUE(program.WaitForOutput("\n"));
    const pid_t child = std::stoi(program.Output());
    const int childEnd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    EXPECT_GE(childEnd, 0);
    program.Kill(SIGKILL);
    pollfd ended{childEnd, POLLIN, 0};
    const bool endedByItself = awaitItsEnd && poll(&ended, 1, 20000) == 1;
    if (!endedByItself) {
        kill(child, SIGKILL);
        poll(&ended, 1, -1);
    }
    close(childEnd);
    EXPECT_EQ(StatusOf(program.Wait()), 128 + SIGKILL);
    return endedByItself;
}

// The state letter of /proc/PID/stat: 'S' for a process asleep in a wait.
inline char StateOf(pid_t pid) {
    const std::string stat = Read("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t end = stat.rfind(')');
    return end == std::string::npos || end + 2 >= stat.size() ? '?' : stat[end + 2];
}

} // namespace conrun_test

/*
 * Checks what a process handle reports over the life of a helper child: still running, ended by
 * itself, killed by a signal, or ended through TerminateProcess. The exit code must stay readable
 * for repeated and concurrent calls, although the system hands over a child's status just once.
 * Where the handle cannot tell enough, the tests use /proc and waitpid to look for zombies and
 * surviving grandchildren.
 */
#include "tests/platform/winapi/child_process_fixture.h"

#include <csignal>
#include <fstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using ProcessExitTest = ChildProcessTest;

// The state letter of /proc/<pid>/stat, or 0 once the pid is gone.
char ProcessState(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return 0;
    // The name in parentheses may itself contain spaces or a closing parenthesis, so the search
    // runs from the end. In "12 (a) b) S 1" the last one is followed by a space and then, two
    // places on, by the state S.
    const auto afterName = line.rfind(')');
    return afterName == std::string::npos || afterName + 2 >= line.size() ? 0 : line[afterName + 2];
}

TEST_F(ProcessExitTest, ExitCodeTellsHowTheChildEnded) {
    // Death by a signal is reported as a shell does it, 128 plus the signal number: 137 for signal
    // 9 and 143 for 15.
    const struct {
        const char* ops;
        DWORD expected;
    } table[] = {
        {"", 0},
        {"exit 3", 3},
        {"out x exit 255", 255},
        {"kill-self 9", 128 + SIGKILL},
        {"kill-self 15", 128 + SIGTERM},
    };
    for (const auto& row : table) {
        const StartedChild child = StartHelper(row.ops);
        EXPECT_EQ(WaitForExit(child.process), row.expected) << row.ops;
        DWORD again = 0;
        EXPECT_TRUE(GetExitCodeProcess(child.process, &again));
        EXPECT_EQ(again, row.expected) << "read twice: " << row.ops;
    }
}

TEST_F(ProcessExitTest, RunningChildIsStillActive) {
    // The child waits for a line before it exits, so the first query cannot race with its end.
    const StartedChild child = StartHelper("read-line exit 4");
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(child.process, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(child.input, "go\n", 3, &written, nullptr));
    EXPECT_EQ(WaitForExit(child.process), 4U);
}

TEST_F(ProcessExitTest, ConcurrentPollsAgreeOnOneExitCode) {
    const StartedChild child = StartHelper("sleep 50 exit 7");
    std::vector<std::thread> pollers;
    // Has its full size before the threads start, and each thread writes just its own element, so
    // no lock is needed.
    std::vector<DWORD> seen(4, 0);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        pollers.emplace_back([&, i] { seen[i] = WaitForExit(child.process); });
    }
    for (auto& poller : pollers) {
        poller.join();
    }
    for (const DWORD code : seen) {
        EXPECT_EQ(code, 7U);
    }
}

TEST_F(ProcessExitTest, ClosingARunningChildLeavesNoZombie) {
    StartedChild child = StartHelper("sleep 200");
    // Copied before the close, because the checks afterwards go by pid and no longer by handle.
    const pid_t pid = child.pid;
    CloseProcess(child);
    EXPECT_TRUE(EventuallyReaped(pid));
    EXPECT_EQ(ProcessState(pid), 0);
}

TEST_F(ProcessExitTest, TerminateEndsTheWholeGroupAndSetsTheCode) {
    // Orphaned grandchildren come to this process, so that their end can be waited for.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const StartedChild child = StartHelper("grandchild 60000 sleep 60000");
    const std::string line = ReadLine(child.output);
    ASSERT_EQ(line.rfind("grandchild ", 0), 0U) << line;
    // "grandchild " is 11 characters long, so the pid starts at index 11. Having read the line
    // also proves that the grandchild exists before the group is ended.
    const pid_t grandchild = std::stoi(line.substr(11));

    EXPECT_TRUE(TerminateProcess(child.process, 42));
    DWORD code = 0;
    // The code is the 42 passed in, not the 128 + 9 = 137 of a child killed by SIGKILL otherwise.
    EXPECT_TRUE(GetExitCodeProcess(child.process, &code));
    EXPECT_EQ(code, 42U);
    int status = 0;
    // Works because this process adopted the orphan. SIGKILL as the cause shows that the
    // grandchild did not simply finish its sleep.
    EXPECT_EQ(waitpid(grandchild, &status, 0), grandchild);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // With the grandchild gone too, nobody holds the output pipe open.
    EXPECT_EQ(ReadUntilBrokenPipe(child.output), "");
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

TEST_F(ProcessExitTest, TerminatingAnEndedChildFailsAndKeepsItsCode) {
    for (const bool pollFirst : {true, false}) {
        const StartedChild child = StartHelper("exit 5");
        if (pollFirst) {
            ASSERT_EQ(WaitForExit(child.process), 5U);
        } else {
            // Ended but not yet collected by anyone: a zombie.
            ReadUntilBrokenPipe(child.output);
            // The output pipe can break shortly before the process reaches the zombie state, so
            // the broken pipe alone is not enough.
            while (ProcessState(child.pid) != 'Z') {
                std::this_thread::yield();
            }
        }
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(TerminateProcess(child.process, 9));
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        DWORD code = 0;
        // The failed call must not replace the child's own 5 with the 9 it was given, whether or
        // not the status had been collected before.
        EXPECT_TRUE(GetExitCodeProcess(child.process, &code));
        EXPECT_EQ(code, 5U) << (pollFirst ? "polled first" : "zombie");
    }
}

TEST_F(ProcessExitTest, ProcessCallsRefuseOtherHandles) {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 0));
    DWORD code = 0;
    // The pipe end is a valid handle of another kind and must be refused just like the two invalid
    // values.
    for (HANDLE handle : {read, static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(GetExitCodeProcess(handle, &code));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(TerminateProcess(handle, 1));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    CloseHandle(read);
    CloseHandle(write);
}

} // namespace

/*
 * Starts child processes over pipes and keeps a record of each process handle and pipe end until
 * the test is over. StartHelper makes the pipes and goes through Start, which records the child.
 * CloseEnd and CloseProcess take an entry out of the record when a test closes it early. TearDown
 * then closes the remaining ends, waits for the children and checks with the system's own wait
 * call that each has been reaped.
 */
#include "tests/platform/winapi/child_process_fixture.h"
#include "tests/support/processes.h"

#include "tests/support/child_helper_path.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <sys/wait.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
// The limit for each wait on a child, so one that hangs fails the test instead of blocking it.
constexpr auto kPatience = std::chrono::seconds(30);

} // namespace

StartedChild ChildProcessTest::StartHelper(const std::string& ops, DWORD flags,
                                           const char* workingDir) {
    StartedChild child;
    HANDLE childInput = nullptr;
    HANDLE childOutput = nullptr;
    EXPECT_TRUE(CreatePipe(&childInput, &child.input, nullptr, 0));
    EXPECT_TRUE(CreatePipe(&child.output, &childOutput, nullptr, 0));
    {
        const std::lock_guard lock(mutex_);
        ends_.push_back(child.input);
        ends_.push_back(child.output);
    }
    PROCESS_INFORMATION info{};
    const std::string commandLine = "\"" + std::string(ChildHelperPath()) + "\" " + ops;
    EXPECT_TRUE(Start(commandLine, childInput, childOutput, flags, workingDir, info))
        << "last error " << GetLastError();
    // The child has its own copies by now. If this copy of the output end stayed open, reading the
    // child's output would never reach a broken pipe.
    CloseHandle(childInput);
    CloseHandle(childOutput);
    child.process = info.hProcess;
    child.pid = static_cast<pid_t>(info.dwProcessId);
    return child;
}

BOOL ChildProcessTest::Start(const std::string& commandLine, HANDLE input, HANDLE output,
                             DWORD flags, const char* workingDir, PROCESS_INFORMATION& info) {
    STARTUPINFOA startup;
    GetStartupInfoA(&startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = output;
    // CreateProcessA takes a writable command line, so it gets a copy.
    std::string mutableLine = commandLine;
    const BOOL started = CreateProcessA(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, flags,
                                        nullptr, workingDir, &startup, &info);
    if (started) {
        // Recorded as soon as the child exists, so that TearDown covers it even if the test fails
        // later. Only the process handle is kept; the thread handle is closed at once.
        const std::lock_guard lock(mutex_);
        processes_.push_back({info.hProcess, static_cast<pid_t>(info.dwProcessId)});
        EXPECT_TRUE(CloseHandle(info.hThread));
    }
    return started;
}

void ChildProcessTest::CloseEnd(HANDLE& end) {
    ASSERT_TRUE(CloseHandle(end));
    const std::lock_guard lock(mutex_);
    // Looked up by its value, so this comes before the reset to null. The end must be one that
    // StartHelper recorded and that is still open. Left in the list, it would be closed again by
    // TearDown.
    ends_.erase(std::find(ends_.begin(), ends_.end(), end));
    end = nullptr;
}

void ChildProcessTest::CloseProcess(StartedChild& child) {
    ASSERT_TRUE(CloseHandle(child.process));
    const std::lock_guard lock(mutex_);
    const auto tracked = std::find_if(processes_.begin(), processes_.end(),
                                      [&](const Tracked& t) { return t.process == child.process; });
    processes_.erase(tracked);
    // Without a handle the child can only be followed by its pid, which TearDown polls until it is
    // reaped.
    closedEarly_.push_back(child.pid);
    child.process = nullptr;
}

std::string ChildProcessTest::ReadUntilBrokenPipe(HANDLE output) {
    std::string all;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(output, chunk, sizeof chunk, &got, nullptr)) {
        all.append(chunk, got);
    }
    // The loop ends at the first failed read. Any error other than a broken pipe means that the
    // output was cut short.
    EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
    return all;
}

std::string ChildProcessTest::ReadLine(HANDLE output) {
    std::string line;
    char c = 0;
    DWORD got = 0;
    // Reads one byte at a time, so that what follows the newline stays in the pipe for the next
    // read. The newline is dropped, and if the pipe ends first the part read so far is returned.
    while (ReadFile(output, &c, 1, &got, nullptr) && c != '\n') {
        line += c;
    }
    return line;
}

DWORD ChildProcessTest::WaitForExit(HANDLE process) {
    const auto deadline = Clock::now() + kPatience;
    DWORD code = STILL_ACTIVE;
    while (GetExitCodeProcess(process, &code) && code == STILL_ACTIVE && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return code;
}

// WNOWAIT looks without reaping, so this never takes a child from the code under test.
bool ChildProcessTest::Reaped(pid_t pid) {
    siginfo_t info{};
    // With WNOHANG a running child gives 0, and so does a zombie, which WNOWAIT leaves in place.
    // Only a pid that is no longer our child fails with ECHILD.
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == -1 &&
           errno == ECHILD;
}

bool ChildProcessTest::EventuallyReaped(pid_t pid) {
    const auto deadline = Clock::now() + kPatience;
    while (!Reaped(pid) && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Asked once more, so that a child reaped right at the deadline still counts.
    return Reaped(pid);
}

void ChildProcessTest::TearDown() {
    // Closed first, so that children still reading or writing see the end of their pipes.
    for (HANDLE end : ends_) {
        CloseHandle(end);
    }
    for (const Tracked& tracked : processes_) {
        if (WaitForExit(tracked.process) == STILL_ACTIVE) {
            ADD_FAILURE() << "child " << tracked.pid << " still running after the test";
            TerminateProcess(tracked.process, 1);
        }
        // Checked at once and before the handle is closed: a child whose exit code has been seen
        // must already be reaped.
        EXPECT_TRUE(Reaped(tracked.pid)) << "child " << tracked.pid << " not reaped";
        EXPECT_TRUE(CloseHandle(tracked.process));
    }
    for (const pid_t pid : closedEarly_) {
        // These were closed while they may still have been running, so they get time to end.
        EXPECT_TRUE(EventuallyReaped(pid)) << "closed child " << pid << " left unreaped";
    }
    EXPECT_TRUE(testsupport::NoChildrenLeft()) << "a child is left";
}

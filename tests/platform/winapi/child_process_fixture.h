#pragma once

#include "platform/winapi/winapi.h"

#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

// A childhelper started with pipes: the parent's ends of its stdin and of its stdout, which its
// stderr shares.
struct StartedChild {
    HANDLE process = nullptr;
    pid_t pid = 0;
    HANDLE input = nullptr;
    HANDLE output = nullptr;
};

// Starts children for a test and, after it, proves that every one ended and was reaped, and that
// the test process has no child left at all, not even a zombie. Starting is thread-safe.
class ChildProcessTest : public testing::Test {
protected:
    // Starts the childhelper with ops, a command-line fragment such as `out hi exit 3`.
    StartedChild StartHelper(const std::string& ops, DWORD flags = 0,
                             const char* workingDir = nullptr);

    // CreateProcessA with the given standard handles; a started child is tracked like the others.
    BOOL Start(const std::string& commandLine, HANDLE input, HANDLE output, DWORD flags,
               const char* workingDir, PROCESS_INFORMATION& info);

    // Closes a pipe end this fixture made, before the test ends.
    void CloseEnd(HANDLE& end);

    // Closes a process handle before the test ends; the child must then be reaped regardless.
    void CloseProcess(StartedChild& child);

    static std::string ReadUntilBrokenPipe(HANDLE output);
    static std::string ReadLine(HANDLE output);
    // The exit code once the child has ended, or STILL_ACTIVE if it has not within 30 s.
    static DWORD WaitForExit(HANDLE process);
    // True once the pid is gone for good: nobody can wait for it, so it is no zombie either.
    static bool Reaped(pid_t pid);
    static bool EventuallyReaped(pid_t pid);

    void TearDown() override;

private:
    struct Tracked {
        HANDLE process;
        pid_t pid;
    };
    // Tests may start children from several threads.
    std::mutex mutex_;
    std::vector<Tracked> processes_;
    std::vector<pid_t> closedEarly_;
    std::vector<HANDLE> ends_;
};

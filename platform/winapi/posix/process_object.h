#pragma once

#include "platform/winapi/posix/handle_table.h"

#include <mutex>
#include <optional>
#include <sys/types.h>

namespace quorpel::winapi {

// A started child. It is reaped exactly once, by whichever call first sees it ended, and its exit
// code is kept; all calls may come from several threads at once.
class ProcessObject final : public HandleObject {
public:
    explicit ProcessObject(pid_t pid) : pid_(pid) {}
    ~ProcessObject() override;

    // STILL_ACTIVE while running; the exit status, or 128 + N when ended by signal N.
    bool ExitCode(DWORD& code);

    // Ends the child's whole process group. False with ERROR_ACCESS_DENIED if it had ended.
    bool Terminate(DWORD code);

    // A descriptor poll() sees readable once the child has ended, opened at the first call; -1
    // where there is none. ended: the child's end is already known.
    int EndDescriptor(bool& ended);

    // A child closed while running is handed to the reaper.
    bool PrepareClose() override;

private:
    bool Poll();
    void Record(int status);

    const pid_t pid_;
    std::mutex mutex_;
    std::optional<DWORD> exitCode_;
    bool handedToReaper_ = false;
    int endFd_ = -1;
    bool endFdTried_ = false;
};

// Stands for the child's main thread, which has nothing to offer here but its handle.
class ThreadObject final : public HandleObject {};

} // namespace quorpel::winapi

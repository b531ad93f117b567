#include "platform/winapi/posix/process_object.h"

#include "platform/support/retry_on_eintr.h"

#include "platform/winapi/posix/errno_mapping.h"
#include "platform/winapi/posix/last_error.h"
#include "platform/winapi/posix/process_descriptor.h"
#include "platform/winapi/posix/reaper.h"

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace quorpel::winapi {
namespace {

pid_t WaitRetrying(pid_t pid, int& status, int options) {
    return RetryOnEintr([&] { return waitpid(pid, &status, options); });
}

} // namespace

void ProcessObject::Record(int status) {
    exitCode_ = WIFSIGNALED(status) ? 128 + static_cast<DWORD>(WTERMSIG(status))
                                    : static_cast<DWORD>(WEXITSTATUS(status));
}

// Called with the mutex held; false with the last error set if the child cannot be waited for.
bool ProcessObject::Poll() {
    if (exitCode_) return true;
    if (handedToReaper_) return Fail(ERROR_INVALID_HANDLE);
    int status = 0;
    const pid_t result = WaitRetrying(pid_, status, WNOHANG);
    if (result < 0) return Fail(ErrorFromErrno(errno));
    if (result == pid_) Record(status);
    return true;
}

ProcessObject::~ProcessObject() {
    if (endFd_ >= 0) close(endFd_);
}

int ProcessObject::EndDescriptor(bool& ended) {
    const std::lock_guard lock(mutex_);
    ended = exitCode_.has_value();
    if (!endFdTried_ && !ended && !handedToReaper_) {
        endFdTried_ = true;
        // Unreaped, so the pid is still this child's.
        endFd_ = OpenProcessDescriptor(pid_);
    }
    return endFd_;
}

bool ProcessObject::ExitCode(DWORD& code) {
    const std::lock_guard lock(mutex_);
    if (!Poll()) return false;
    code = exitCode_.value_or(STILL_ACTIVE);
    return true;
}

bool ProcessObject::Terminate(DWORD code) {
    const std::lock_guard lock(mutex_);
    if (!Poll()) return false;
    if (exitCode_) return Fail(ERROR_ACCESS_DENIED);
    // The child is unreaped, so its pid, and with it the group id, cannot have been reused. The
    // child itself too: it may have left its group, which then is empty.
    const bool groupKilled = kill(-pid_, SIGKILL) == 0;
    if (kill(pid_, SIGKILL) != 0 && !groupKilled) return Fail(ErrorFromErrno(errno));
    int status = 0;
    if (WaitRetrying(pid_, status, 0) < 0) return Fail(ErrorFromErrno(errno));
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
        exitCode_ = code;
        return true;
    }
    // It ended on its own just before the kill.
    Record(status);
    return Fail(ERROR_ACCESS_DENIED);
}

bool ProcessObject::PrepareClose() {
    const std::lock_guard lock(mutex_);
    if (handedToReaper_) return Fail(ERROR_INVALID_HANDLE);
    if (exitCode_) return true;
    int status = 0;
    const pid_t result = WaitRetrying(pid_, status, WNOHANG);
    if (result == pid_) Record(status);
    // A child that cannot be waited for was reaped elsewhere: nothing is left to do.
    if (result != 0) return true;
    if (!ReapInBackground(pid_)) return Fail(ERROR_NO_SYSTEM_RESOURCES);
    handedToReaper_ = true;
    return true;
}

} // namespace quorpel::winapi

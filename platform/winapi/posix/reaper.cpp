/*
 * Gives a child's final waitpid to a detached thread of its own, and turns a failure to start that
 * thread into false.
 */
#include "platform/winapi/posix/reaper.h"

#include "platform/support/retry_on_eintr.h"

#include <cerrno>
#include <sys/wait.h>
#include <system_error>
#include <thread>

namespace quorpel::winapi {

bool ReapInBackground(pid_t pid) {
    try {
        std::thread([pid] { RetryOnEintr([pid] { return waitpid(pid, nullptr, 0); }); }).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

} // namespace quorpel::winapi

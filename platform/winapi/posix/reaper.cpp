#include "platform/winapi/posix/reaper.h"

#include <cerrno>
#include <sys/wait.h>
#include <system_error>
#include <thread>

namespace quorpel::winapi {

bool ReapInBackground(pid_t pid) {
    try {
        std::thread([pid] {
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

} // namespace quorpel::winapi

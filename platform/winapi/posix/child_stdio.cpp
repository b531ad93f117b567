#include "platform/winapi/posix/child_stdio.h"

#include <fcntl.h>

namespace quorpel::winapi {

bool ChildStdio::Collect(const STARTUPINFOA& startup) {
    const std::array<HANDLE, 3> handles{startup.hStdInput, startup.hStdOutput, startup.hStdError};
    const bool given = (startup.dwFlags & STARTF_USESTDHANDLES) != 0;
    for (std::size_t slot = 0; slot < handles.size(); ++slot) {
        if (!given) {
            if (fcntl(fds_[slot], F_GETFD) < 0) fds_[slot] = kNullDevice;
            continue;
        }
        if (handles[slot] == nullptr || handles[slot] == INVALID_HANDLE_VALUE) {
            fds_[slot] = kNullDevice;
            continue;
        }
        auto end = LookUp<PipeEnd>(handles[slot]);
        if (!end) return false;
        fds_[slot] = end->Fd();
        ends_.push_back(std::move(end));
    }
    return true;
}

} // namespace quorpel::winapi

/*
 * Chooses a child's three standard descriptors slot by slot and keeps what they refer to open.
 * Collect starts from the parent's 0, 1 and 2 or takes pipe ends from the startup record. The
 * descriptors from Fds() stay usable only while this object lives.
 */
#include "platform/winapi/posix/child_stdio.h"

#include "platform/winapi/posix/errno_mapping.h"
#include "platform/winapi/posix/last_error.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace quorpel::winapi {

ChildStdio::~ChildStdio() {
    if (devNull_ >= 0) close(devNull_);
}

bool ChildStdio::UseDevNull(std::size_t slot) {
    // Opened at most once and for both reading and writing, so one descriptor can serve any slot.
    if (devNull_ < 0) devNull_ = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull_ < 0) return Fail(ErrorFromErrno(errno));
    fds_[slot] = devNull_;
    return true;
}

bool ChildStdio::Collect(const STARTUPINFOA& startup) {
    const std::array<HANDLE, 3> handles{startup.hStdInput, startup.hStdOutput, startup.hStdError};
    const bool given = (startup.dwFlags & STARTF_USESTDHANDLES) != 0;
    for (std::size_t slot = 0; slot < handles.size(); ++slot) {
        if (!given) {
            // F_GETFD fails on a closed descriptor, which makes it a cheap test for one.
            if (fcntl(fds_[slot], F_GETFD) < 0 && !UseDevNull(slot)) return false;
            continue;
        }
        if (handles[slot] == nullptr || handles[slot] == INVALID_HANDLE_VALUE) {
            if (!UseDevNull(slot)) return false;
            continue;
        }
        auto end = LookUp<PipeEnd>(handles[slot]);
        // LookUp has already set the last error.
        if (!end) return false;
        fds_[slot] = end->Fd();
        ends_.push_back(std::move(end));
    }
    return true;
}

} // namespace quorpel::winapi

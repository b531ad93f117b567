#pragma once

#include "platform/winapi/posix/pipe_end.h"
#include "platform/winapi/posix/spawn.h"

#include <array>
#include <memory>
#include <vector>

namespace quorpel::winapi {

// The descriptors that become a child's 0, 1 and 2: the startup record's handles when it asks for
// them, else the parent's own. A missing handle, or a closed descriptor of the parent, is
// kNullDevice: the child opens /dev/null there, so that its next open() cannot land on 0, 1 or 2
// and the parent needs no descriptor for it.
class ChildStdio {
public:
    ChildStdio() = default;
    ChildStdio(const ChildStdio&) = delete;
    ChildStdio& operator=(const ChildStdio&) = delete;

    // False with the last error set if a handle is not a pipe end.
    bool Collect(const STARTUPINFOA& startup);

    const std::array<int, 3>& Fds() const { return fds_; }

private:
    std::array<int, 3> fds_{0, 1, 2};
    // Held so that a CloseHandle from another thread cannot close a descriptor during the start.
    std::vector<std::shared_ptr<PipeEnd>> ends_;
};

} // namespace quorpel::winapi

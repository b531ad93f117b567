#pragma once

#include "platform/winapi/posix/last_error.h"

#include <array>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quorpel::winapi {

struct SpawnRequest {
    std::string program;
    std::vector<std::string> args;
    // Become the child's 0, 1 and 2; every other descriptor is closed in the child.
    std::array<int, 3> stdFds{0, 1, 2};
    const char* workingDir = nullptr;
    std::optional<int> nice;
};

// Starts the child in its own process group (pgid = pid) with the parent's environment. Any
// failure up to and including exec is reported here, as a last-error code, and leaves no child.
std::optional<pid_t> SpawnChild(const SpawnRequest& request, SystemError& error);

} // namespace quorpel::winapi

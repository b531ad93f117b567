#pragma once

#include "platform/winapi/posix/last_error.h"

#include <array>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quorpel::winapi {

// A standard descriptor of the child's that is /dev/null, opened in the child.
inline constexpr int kNullDevice = -1;

struct SpawnRequest {
    std::string program;
    std::vector<std::string> args;
    // Become the child's 0, 1 and 2 (or kNullDevice); every other
    // descriptor is closed in the child.
    std::array<int, 3> stdFds{0, 1, 2};
    const char* workingDir = nullptr;
    std::optional<int> nice;
    // The child is killed when the thread that starts it ends, as when this process dies, however
    // it dies: for a caller whose starting thread reaps the child before it ends.
    bool endsWithStarter = false;
};

// Starts the child in its own process group (pgid = pid) with the parent's environment. Any
// failure up to and including exec is reported here, as a last-error code, and leaves no child.
std::optional<pid_t> SpawnChild(const SpawnRequest& request, SystemError& error);

} // namespace quorpel::winapi

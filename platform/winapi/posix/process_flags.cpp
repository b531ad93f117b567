#include "platform/winapi/posix/process_flags.h"

#include <array>
#include <utility>

namespace quorpel::winapi {

std::optional<int> NiceValueForCreationFlags(DWORD flags) {
    // Lowest priority first, so that it wins when several are given.
    constexpr std::array<std::pair<DWORD, std::optional<int>>, 6> classes{{
        {IDLE_PRIORITY_CLASS, 19},
        {BELOW_NORMAL_PRIORITY_CLASS, 10},
        {NORMAL_PRIORITY_CLASS, std::nullopt},
        {ABOVE_NORMAL_PRIORITY_CLASS, -5},
        {HIGH_PRIORITY_CLASS, -10},
        {REALTIME_PRIORITY_CLASS, -20},
    }};
    for (const auto& [flag, nice] : classes) {
        if ((flags & flag) != 0) return nice;
    }
    return std::nullopt;
}

} // namespace quorpel::winapi

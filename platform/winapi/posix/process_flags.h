#pragma once

#include "platform/winapi/winapi.h"

#include <optional>

namespace quorpel::winapi {

// No creation flag changes how a child starts: every child gets its own process group anyway, and
// there is no console, debugger or suspended start to ask for. Only the priority class counts, as
// a nice value: IDLE 19, BELOW_NORMAL 10, ABOVE_NORMAL -5, HIGH -10, REALTIME -20. NORMAL, or no
// class, keeps the parent's. Of several classes the lowest wins. A nice value above the parent's
// priority needs privileges; without them the child keeps the parent's priority.
std::optional<int> NiceValueForCreationFlags(DWORD flags);

} // namespace quorpel::winapi

#pragma once

#include "platform/winapi/winapi.h"

namespace quorpel::winapi {

// Sets the thread's last error and returns FALSE, the shape of every failing call.
BOOL Fail(DWORD error);

} // namespace quorpel::winapi

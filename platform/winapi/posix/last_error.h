#pragma once

#include "platform/winapi/winapi.h"

namespace quorpel::winapi {

// A failure as a call reports it: the Windows code, and the errno it was made from, kept so that
// FormatMessageA can give the system's own reason where one code stands for several (0: none).
struct SystemError {
    DWORD code = ERROR_SUCCESS;
    int cause = 0;
};

// Sets the thread's last error and returns FALSE, the shape of every failing call.
BOOL Fail(DWORD error);
BOOL Fail(const SystemError& error);

// The errno behind the thread's last error, or 0.
int LastErrorCause();

} // namespace quorpel::winapi

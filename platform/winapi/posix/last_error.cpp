/*
 * Keeps each thread's last error code and the errno behind it. Both are set together, so a new
 * code does not inherit an older cause.
 */
#include "platform/winapi/posix/last_error.h"

namespace {

thread_local DWORD lastError = ERROR_SUCCESS;
thread_local int lastCause = 0;

} // namespace

DWORD GetLastError() {
    return lastError;
}

void SetLastError(DWORD dwErrCode) {
    lastError = dwErrCode;
    lastCause = 0;
}

namespace quorpel::winapi {

BOOL Fail(DWORD error) {
    return Fail(SystemError{error, 0});
}

BOOL Fail(const SystemError& error) {
    lastError = error.code;
    lastCause = error.cause;
    return FALSE;
}

int LastErrorCause() {
    return lastCause;
}

} // namespace quorpel::winapi

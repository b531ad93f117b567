#include "platform/winapi/posix/last_error.h"

namespace {

thread_local DWORD lastError = ERROR_SUCCESS;

} // namespace

DWORD GetLastError() {
    return lastError;
}

void SetLastError(DWORD dwErrCode) {
    lastError = dwErrCode;
}

namespace quorpel::winapi {

BOOL Fail(DWORD error) {
    lastError = error;
    return FALSE;
}

} // namespace quorpel::winapi

#pragma once

#include "platform/winapi/winapi.h"

namespace quorpel::winapi {

DWORD ErrorFromErrno(int err);

// As ErrorFromErrno, but a missing entry whose folder is missing too reads as
// ERROR_PATH_NOT_FOUND, which is how Windows tells the two apart.
DWORD ErrorFromPathErrno(int err, const char* path);

} // namespace quorpel::winapi

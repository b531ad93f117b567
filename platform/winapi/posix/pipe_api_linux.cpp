// Making a pipe: both ends close-on-exec from the start, and the size asked for, which POSIX has
// no call for.
#include "platform/winapi/posix/errno_mapping.h"
#include "platform/winapi/posix/handle_table.h"
#include "platform/winapi/posix/last_error.h"
#include "platform/winapi/posix/pipe_end.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

using namespace quorpel::winapi;

// The security attributes are ignored: a child gets only the handles of its startup record.
// nSize is a suggestion, as on Windows: a size the system refuses leaves its default.
BOOL CreatePipe(PHANDLE hReadPipe, PHANDLE hWritePipe, LPSECURITY_ATTRIBUTES, DWORD nSize) {
    if (hReadPipe == nullptr || hWritePipe == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return Fail(ErrorFromErrno(errno));
    if (nSize > 0 && nSize <= INT_MAX) fcntl(fds[1], F_SETPIPE_SZ, static_cast<int>(nSize));
    *hReadPipe = RegisterHandle(std::make_shared<PipeEnd>(fds[0]));
    *hWritePipe = RegisterHandle(std::make_shared<PipeEnd>(fds[1]));
    return TRUE;
}

/*
 * Produces the text for a Windows error code from the system's errno messages. The errno recorded
 * with the thread's last error comes first; UsualCause supplies one for other codes.
 */
#include "platform/winapi/posix/last_error.h"

#include <cerrno>
#include <cstring>
#include <string>

using namespace quorpel::winapi;

namespace {

// The errno a code is usually made from, for a code that is not the thread's last error.
int UsualCause(DWORD code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
        return EACCES;
    case ERROR_NOT_ENOUGH_MEMORY:
        return ENOMEM;
    case ERROR_BAD_FORMAT:
        return ENOEXEC;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_NO_SYSTEM_RESOURCES:
        return EAGAIN;
    case ERROR_BROKEN_PIPE:
        return EPIPE;
    case ERROR_DISK_FULL:
        return ENOSPC;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_INVALID_PARAMETER:
        return EINVAL;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    default:
        return 0;
    }
}

} // namespace

DWORD FormatMessageA(DWORD dwFlags, LPCVOID, DWORD dwMessageId, DWORD, LPSTR lpBuffer, DWORD nSize,
                     va_list*) {
    if ((dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || lpBuffer == nullptr) {
        Fail(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // EISDIR is reported as ERROR_ACCESS_DENIED; while that is the last error, the text is the one
    // for EISDIR, otherwise the one for EACCES.
    const int cause = dwMessageId == GetLastError() && LastErrorCause() != 0
                          ? LastErrorCause()
                          : UsualCause(dwMessageId);
    char scratch[256];
    // This relies on the GNU strerror_r, which returns the text's address; that need not be
    // scratch.
    const std::string text = cause != 0 ? strerror_r(cause, scratch, sizeof scratch)
                                        : "Unknown error " + std::to_string(dwMessageId);
    // Text is not truncated: 5 characters need an nSize of at least 6, for the terminator.
    if (text.size() + 1 > nSize) {
        Fail(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(lpBuffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

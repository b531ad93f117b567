#include "platform/winapi/posix/errno_mapping.h"
#include "platform/winapi/posix/last_error.h"
#include "platform/winapi/posix/rename_no_replace.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace quorpel::winapi;

BOOL MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) {
    if (lpExistingFileName == nullptr || lpNewFileName == nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    if (RenameNoReplace(lpExistingFileName, lpNewFileName) == 0) return TRUE;
    const int err = errno;
    if (err != ENOENT) return Fail(ErrorFromErrno(err));
    // ENOENT names no side: a missing source, or a missing folder on either side.
    struct stat info {};
    const bool sourceExists = lstat(lpExistingFileName, &info) == 0;
    return Fail(ErrorFromPathErrno(err, sourceExists ? lpNewFileName : lpExistingFileName));
}

BOOL SetCurrentDirectoryA(LPCSTR lpPathName) {
    if (lpPathName == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    if (chdir(lpPathName) != 0) return Fail(ErrorFromPathErrno(errno, lpPathName));
    return TRUE;
}

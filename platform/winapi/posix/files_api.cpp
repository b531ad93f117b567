#include "platform/winapi/posix/errno_mapping.h"
#include "platform/winapi/posix/last_error.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quorpel::winapi;

namespace {

// Where the file system cannot refuse to replace, a hard link does it, as link() never replaces.
// Directories cannot be hard-linked, so those moves fail there.
int RenameNoReplace(const char* from, const char* to) {
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    if (link(from, to) != 0) return -1;
    return unlink(from);
}

} // namespace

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

/*
 * Translates errno values into Windows error codes. Several values can share one code, so the
 * mapping cannot be reversed exactly, and a value without a case becomes ERROR_INVALID_FUNCTION.
 * ErrorFromPathErrno refines ENOENT by looking at the folder that holds the entry.
 */
#include "platform/winapi/posix/errno_mapping.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>

namespace quorpel::winapi {

DWORD ErrorFromErrno(int err) {
    switch (err) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case EPIPE:
        return ERROR_BROKEN_PIPE;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EAGAIN:
        return ERROR_NO_SYSTEM_RESOURCES;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case ENOEXEC:
        return ERROR_BAD_FORMAT;
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    case EBUSY:
        return ERROR_BUSY;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    default:
        return ERROR_INVALID_FUNCTION;
    }
}

DWORD ErrorFromPathErrno(int err, const char* path) {
    if (err != ENOENT) return ErrorFromErrno(err);
    const std::string name = path;
    const auto slash = name.find_last_of('/');
    // A bare name refers to the current directory, so only the entry itself is reported missing.
    if (slash == std::string::npos) return ERROR_FILE_NOT_FOUND;
    // For "/a/b" the folder is "/a"; for "/a" the slash is at 0, and cutting there would leave an
    // empty path.
    const std::string folder = slash == 0 ? "/" : name.substr(0, slash);
    struct stat info {};
    // This stat may overwrite errno, which does no harm as the caller's value came in as err.
    if (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return ERROR_FILE_NOT_FOUND;
    return ERROR_PATH_NOT_FOUND;
}

} // namespace quorpel::winapi

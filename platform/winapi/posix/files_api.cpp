#include "platform/winapi/posix/errno_mapping.h"
#include "platform/winapi/posix/last_error.h"
#include "platform/winapi/posix/rename_no_replace.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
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

// Of what a link points to; FILE_ATTRIBUTE_NORMAL for anything that is not a folder.
DWORD GetFileAttributesA(LPCSTR lpFileName) {
    if (lpFileName == nullptr) {
        Fail(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    struct stat info {};
    if (stat(lpFileName, &info) != 0) {
        Fail(ErrorFromPathErrno(errno, lpFileName));
        return INVALID_FILE_ATTRIBUTES;
    }
    return S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

DWORD GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart) {
    if (lpFileName == nullptr || *lpFileName == '\0' || lpFilePart != nullptr) {
        Fail(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string full;
    if (*lpFileName != '/') {
        char* folder = getcwd(nullptr, 0);
        if (folder == nullptr) {
            Fail(ErrorFromErrno(errno));
            return 0;
        }
        full = folder;
        std::free(folder);
        if (full.back() != '/') full += '/';
    }
    full += lpFileName;
    // As Windows counts: the length without the terminating zero when it fits, else the room
    // needed with it.
    if (full.size() + 1 > nBufferLength) return static_cast<DWORD>(full.size() + 1);
    std::memcpy(lpBuffer, full.c_str(), full.size() + 1);
    return static_cast<DWORD>(full.size());
}

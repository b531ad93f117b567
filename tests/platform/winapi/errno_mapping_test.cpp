/*
 * Checks how POSIX errno values turn into Windows error codes, first from the errno alone through
 * a table, then together with the path that failed, where ENOENT splits into a missing file or a
 * missing folder. The last test covers the value that SetLastError and GetLastError share, which
 * must stay separate for each thread.
 */
#include "platform/winapi/posix/errno_mapping.h"

#include "tests/support/temp_dir.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <thread>

namespace {

using quorpel::winapi::ErrorFromErrno;
using quorpel::winapi::ErrorFromPathErrno;

TEST(ErrnoMapping, EachErrnoHasItsWindowsCode) {
    const struct {
        int err;
        DWORD expected;
    } table[] = {
        {ENOENT, ERROR_FILE_NOT_FOUND},
        {ENOTDIR, ERROR_PATH_NOT_FOUND},
        {EACCES, ERROR_ACCESS_DENIED},
        {EPERM, ERROR_ACCESS_DENIED},
        {EISDIR, ERROR_ACCESS_DENIED},
        {EEXIST, ERROR_ALREADY_EXISTS},
        {EPIPE, ERROR_BROKEN_PIPE},
        {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
        {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
        {EBADF, ERROR_INVALID_HANDLE},
        {EINVAL, ERROR_INVALID_PARAMETER},
        {ENOSPC, ERROR_DISK_FULL},
        {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
        {ENOEXEC, ERROR_BAD_FORMAT},
        {EBUSY, ERROR_BUSY},
        {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
        {EROFS, ERROR_WRITE_PROTECT},
        {EXDEV, ERROR_NOT_SAME_DEVICE},
        {ETXTBSY, ERROR_SHARING_VIOLATION},
        {EAGAIN, ERROR_NO_SYSTEM_RESOURCES},
        {EDOM, ERROR_INVALID_FUNCTION},
    };
    for (const auto& row : table) {
        EXPECT_EQ(ErrorFromErrno(row.err), row.expected) << "errno " << row.err;
    }
}

TEST(ErrnoMapping, MissingEntryTellsMissingFolderApart) {
    const testsupport::TempDir dir;
    const std::string existing = dir.Path().string();
    // The parent folder decides: "/missing/file" lacks its folder and gives ERROR_PATH_NOT_FOUND.
    // The last two rows have no folder part or just the root as parent, and must still count as a
    // missing file.
    const struct {
        std::string path;
        DWORD expected;
    } table[] = {
        {existing + "/missing", ERROR_FILE_NOT_FOUND},
        {existing + "/missing/file", ERROR_PATH_NOT_FOUND},
        {"relative-missing-file", ERROR_FILE_NOT_FOUND},
        {"/missing-root-entry", ERROR_FILE_NOT_FOUND},
    };
    for (const auto& row : table) {
        EXPECT_EQ(ErrorFromPathErrno(ENOENT, row.path.c_str()), row.expected) << row.path;
    }
    // EACCES keeps its plain code although the folder in this path is missing too, so the path
    // must not change the result here.
    EXPECT_EQ(ErrorFromPathErrno(EACCES, (existing + "/missing/file").c_str()),
              ERROR_ACCESS_DENIED);
}

TEST(LastError, IsKeptPerThread) {
    SetLastError(ERROR_BUSY);
    DWORD seenByOther = 0;
    std::thread other([&] {
        seenByOther = GetLastError();
        SetLastError(ERROR_DISK_FULL);
    });
    // Joining first makes seenByOther readable without a race, and ensures that the other thread
    // has already set ERROR_DISK_FULL when this thread checks its own value.
    other.join();
    EXPECT_EQ(seenByOther, ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), ERROR_BUSY);
}

} // namespace

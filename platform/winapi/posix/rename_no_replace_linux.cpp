#include "platform/winapi/posix/rename_no_replace.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace quorpel::winapi {

// Where the file system cannot refuse to replace, a hard link does it, as link() never replaces.
// Directories cannot be hard-linked, so those moves fail there.
int RenameNoReplace(const char* from, const char* to) {
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    if (link(from, to) != 0) return -1;
    return unlink(from);
}

} // namespace quorpel::winapi

// A pidfd: the child's end wakes a poll() without a SIGCHLD handler, which a library must not take.
#include "platform/winapi/posix/process_descriptor.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace quorpel::winapi {

int OpenProcessDescriptor(pid_t pid) {
#ifdef SYS_pidfd_open
    // Close-on-exec by itself.
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

} // namespace quorpel::winapi

// A program started with standard input, output or error closed would see the next file it opens
// take that number and be used as one of them: a pipe to its child taken for its own output.
#pragma once

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// Opens /dev/null on each of 0, 1 and 2 that is closed. Call first thing in main.
inline void OpenMissingStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is taken, and the ones below fd are open by now: it lands on fd.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened > 2) close(opened);
    }
}

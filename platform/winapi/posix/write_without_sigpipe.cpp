/*
 * Writes with SIGPIPE blocked in the calling thread, then removes the signal a broken pipe left
 * pending before restoring the mask and errno.
 */
#include "platform/winapi/posix/write_without_sigpipe.h"

#include "platform/support/retry_on_eintr.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

namespace quorpel::winapi {
namespace {

bool SigpipePending() {
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    return sigismember(&pending, SIGPIPE) == 1;
}

} // namespace

ssize_t WriteWithoutSigpipe(int fd, const void* data, std::size_t size) {
    sigset_t sigpipe;
    sigemptyset(&sigpipe);
    sigaddset(&sigpipe, SIGPIPE);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &sigpipe, &previous);
    // One already pending belongs to someone else and must stay.
    const bool pendingBefore = SigpipePending();

    ssize_t written = RetryOnEintr([&] { return write(fd, data, size); });
    const int writeErrno = errno;

    // EPIPE means the write raised SIGPIPE, which would be delivered once unblocked. The zero
    // timeout takes it without waiting.
    if (written < 0 && writeErrno == EPIPE && !pendingBefore) {
        const timespec noWait{};
        RetryOnEintr([&] { return sigtimedwait(&sigpipe, nullptr, &noWait); });
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    // The signal calls above may have changed errno, which callers such as PipeEnd::Write inspect.
    errno = writeErrno;
    return written;
}

} // namespace quorpel::winapi

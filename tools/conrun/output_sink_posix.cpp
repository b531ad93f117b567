/*
 * Writes standard output directly on the caller's thread. The kind of descriptor, settled once at
 * construction, decides whether Take polls first and limits its piece. The first write error other
 * than EAGAIN is kept; after it Take writes nothing, and the status methods answer from it.
 */
#include "tools/conrun/output_sink.h"

#include "platform/support/retry_on_eintr.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace conrun {
namespace {

constexpr int kStdout = 1;

bool TakesWholeWrites(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0) return false;
    return S_ISREG(info.st_mode) || (S_ISCHR(info.st_mode) && !isatty(fd));
}

} // namespace

struct OutputPort::State {
    // Pipes, sockets and terminals are written in pieces that a ready descriptor takes whole.
    bool inPieces = !TakesWholeWrites(kStdout);
    int error = 0;
};

OutputPort::OutputPort() : state_(std::make_shared<State>()) {}

OutputPort::~OutputPort() = default;

std::size_t OutputPort::Take(std::string_view text, std::chrono::milliseconds timeout) {
    if (text.empty() || state_->error != 0) return 0;
    if (state_->inPieces) {
        pollfd ready{kStdout, POLLOUT, 0};
        // Only an expired wait returns here. A pipe whose reader has gone also ends the poll, and
        // the write below then yields the error.
        if (RetryOnEintr([&] { return poll(&ready, 1, static_cast<int>(timeout.count())); }) == 0)
            return 0;
    }
    // Up to PIPE_BUF bytes go into a pipe that polled ready without blocking.
    const std::size_t piece =
        state_->inPieces ? std::min<std::size_t>(text.size(), PIPE_BUF) : text.size();
    const ssize_t n = RetryOnEintr([&] { return write(kStdout, text.data(), piece); });
    if (n >= 0) return static_cast<std::size_t>(n);
    // EAGAIN only means that a non-blocking descriptor is full, so the caller may offer the same
    // text again.
    if (errno != EAGAIN) state_->error = errno;
    return 0;
}

std::size_t OutputPort::InFlight() const {
    return 0;
}

bool OutputPort::Failed() const {
    return state_->error != 0;
}

bool OutputPort::Broken() const {
    // A write returns EPIPE only while SIGPIPE does not end the process, which WatchEndRequests
    // sees to.
    return state_->error == EPIPE;
}

std::string OutputPort::Reason() const {
    return std::strerror(state_->error);
}

} // namespace conrun

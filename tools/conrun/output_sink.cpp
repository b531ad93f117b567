#include "tools/conrun/output_sink.h"

#include "platform/support/retry_on_eintr.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace conrun {
namespace {

// How long one wait for a slow reader lasts before the caller's giveUp is asked again.
constexpr auto kWaitStep = std::chrono::milliseconds(20);

// Short lines are gathered into writes of about this size; the caller flushes the rest often.
constexpr std::size_t kGatherBytes = 64 * 1024;

bool TakesWholeWrites(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0) return false;
    return S_ISREG(info.st_mode) || (S_ISCHR(info.st_mode) && !isatty(fd));
}

} // namespace

OutputSink::OutputSink(int fd) : fd_(fd), inPieces_(!TakesWholeWrites(fd)) {}

void OutputSink::Write(std::string_view text) {
    if (error_ != 0) return;
    held_.append(text);
    if (Held() >= kGatherBytes) Flush();
}

void OutputSink::Flush() {
    WriteSome(std::chrono::milliseconds(0));
}

bool OutputSink::WaitBelow(std::size_t bytes, const std::function<bool()>& giveUp) {
    while (Held() > bytes && error_ == 0) {
        if (giveUp()) return false;
        WriteSome(kWaitStep);
    }
    return error_ == 0;
}

bool OutputSink::Broken() const {
    return error_ == EPIPE;
}

void OutputSink::WriteSome(std::chrono::milliseconds timeout) {
    while (Held() > 0 && error_ == 0) {
        if (inPieces_) {
            pollfd ready{fd_, POLLOUT, 0};
            const int polled =
                RetryOnEintr([&] { return poll(&ready, 1, static_cast<int>(timeout.count())); });
            if (polled == 0) return;
            timeout = std::chrono::milliseconds(0);
        }
        // Up to PIPE_BUF bytes go into a pipe that polled ready without blocking.
        const std::size_t piece = inPieces_ ? std::min<std::size_t>(Held(), PIPE_BUF) : Held();
        const ssize_t n = RetryOnEintr([&] { return write(fd_, held_.data() + written_, piece); });
        if (n < 0) {
            if (errno == EAGAIN) return;
            error_ = errno;
            held_.clear();
            written_ = 0;
            return;
        }
        written_ += static_cast<std::size_t>(n);
    }
    if (Held() == 0) {
        held_.clear();
        written_ = 0;
    } else if (written_ > held_.size() / 2) {
        held_.erase(0, written_);
        written_ = 0;
    }
}

} // namespace conrun

#include "platform/winapi/posix/pipe_end.h"

#include "platform/support/retry_on_eintr.h"

#include "platform/winapi/posix/write_without_sigpipe.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace quorpel::winapi {
namespace {

// Enough to hold a default Linux pipe's worth, so one peek can see all that waits.
constexpr std::size_t kPeekCapacity = 64 * 1024;

ssize_t ReadRetrying(int fd, void* buffer, std::size_t size) {
    return RetryOnEintr([&] { return read(fd, buffer, size); });
}

} // namespace

PipeEnd::~PipeEnd() {
    close(fd_);
}

bool PipeEnd::Waiting(std::size_t& bytes) const {
    int count = 0;
    if (ioctl(fd_, FIONREAD, &count) != 0) return false;
    bytes = static_cast<std::size_t>(count);
    return true;
}

// Reads no more than FIONREAD reports, which cannot block while this thread is the only reader.
bool PipeEnd::TopUpBuffer() {
    std::size_t waiting = 0;
    if (!Waiting(waiting)) return false;
    // Takes only what fits below kPeekCapacity: with 65000 bytes buffered and 1000 waiting, take
    // is 536, and the 464 left in the pipe are counted by Peek through Waiting.
    const std::size_t take =
        std::min(waiting, kPeekCapacity - std::min(kPeekCapacity, buffer_.size()));
    if (take == 0) return true;
    const std::size_t old = buffer_.size();
    buffer_.resize(old + take);
    const ssize_t got = ReadRetrying(fd_, buffer_.data() + old, take);
    // Cuts off the room a short read left unfilled, or all of the new room if the read failed.
    buffer_.resize(old + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    return got >= 0;
}

std::size_t PipeEnd::TakeFromBuffer(void* buffer, std::size_t size) {
    const std::size_t n = std::min(size, buffer_.size());
    std::memcpy(buffer, buffer_.data(), n);
    buffer_.erase(0, n);
    return n;
}

bool PipeEnd::Peek(void* buffer, std::size_t size, PeekResult& result) {
    result = {};
    std::unique_lock lock(readMutex_, std::try_to_lock);
    // Most peeks find a quiet pipe, and one poll() is enough to tell.
    pollfd state{fd_, POLLIN, 0};
    if (poll(&state, 1, 0) < 0) return false;
    const bool dataWaiting = (state.revents & POLLIN) != 0;
    // Held since before the poll, the lock keeps Read from draining the pipe ahead of the top-up.
    // Without it buffer_ must not be touched, so copied stays 0.
    if (lock.owns_lock()) {
        if (dataWaiting && !TopUpBuffer()) return false;
        if (buffer != nullptr) {
            result.copied = std::min(size, buffer_.size());
            std::memcpy(buffer, buffer_.data(), result.copied);
        }
        result.available = buffer_.size();
    }
    std::size_t waiting = 0;
    if (dataWaiting && !Waiting(waiting)) return false;
    result.available += waiting;
    // POLLHUP without POLLIN: every writer closed its end and nothing is left to read.
    if (lock.owns_lock() && result.available == 0)
        result.writersGone = (state.revents & POLLHUP) != 0;
    return true;
}

bool PipeEnd::Read(void* buffer, std::size_t size, std::size_t& got) {
    got = 0;
    const std::lock_guard lock(readMutex_);
    if (buffer_.empty()) {
        const ssize_t n = ReadRetrying(fd_, buffer, size);
        if (n < 0) return false;
        got = static_cast<std::size_t>(n);
        return true;
    }
    got = TakeFromBuffer(buffer, size);
    // The buffer is empty here, and topping it up does not wait for more: 10 bytes buffered, 30
    // waiting and a size of 100 give 40. If it fails, the bytes already taken still make the read
    // a success.
    if (got < size && TopUpBuffer()) {
        got += TakeFromBuffer(static_cast<char*>(buffer) + got, size - got);
    }
    return true;
}

bool PipeEnd::Write(const void* data, std::size_t size, std::size_t& written) {
    written = 0;
    const auto* bytes = static_cast<const char*>(data);
    while (written < size) {
        const ssize_t n = WriteWithoutSigpipe(fd_, bytes + written, size - written);
        // A full pipe on a non-blocking end is a success; written tells how much went in, possibly
        // 0.
        if (n < 0) return errno == EAGAIN;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

bool PipeEnd::HoldsPeeked() {
    const std::unique_lock lock(readMutex_, std::try_to_lock);
    // A read under way takes them.
    return lock.owns_lock() && !buffer_.empty();
}

bool PipeEnd::SetNonBlocking(bool nonBlocking) {
    const int flags = fcntl(fd_, F_GETFL);
    if (flags < 0) return false;
    const int wanted = nonBlocking ? flags | O_NONBLOCK : flags & ~O_NONBLOCK;
    return wanted == flags || fcntl(fd_, F_SETFL, wanted) == 0;
}

} // namespace quorpel::winapi

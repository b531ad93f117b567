#include "tools/conrun/input_forwarder.h"

#include "platform/support/retry_on_eintr.h"

#include <array>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace conrun {
namespace {

constexpr int kStdin = 0;
// Items the run may hold queued before conrun stops reading: at most this many reads of
// kReadBytes each.
constexpr int kQueueLimit = 64;
constexpr std::size_t kReadBytes = 64 * 1024;

} // namespace

InputForwarder::InputForwarder(TConsoleRunner& runner)
    : runner_(runner), terminal_(isatty(kStdin) == 1) {}

bool InputForwarder::MayRead() const {
    return !terminal_ || tcgetpgrp(kStdin) == getpgrp();
}

void InputForwarder::Pump() {
    std::array<char, kReadBytes> buffer{};
    while (open_ && runner_.PendingInput()->Count() < kQueueLimit && MayRead()) {
        pollfd ready{kStdin, POLLIN, 0};
        if (RetryOnEintr([&] { return poll(&ready, 1, 0); }) <= 0) return;
        const ssize_t n = RetryOnEintr([&] { return read(kStdin, buffer.data(), buffer.size()); });
        if (n < 0 && errno == EAGAIN) return;
        if (n <= 0) return End();
        Queue(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
}

void InputForwarder::Queue(std::string_view data) {
    std::size_t start = 0;
    for (std::size_t lf = data.find('\n'); lf != std::string_view::npos;
         lf = data.find('\n', start)) {
        partial_.append(data.substr(start, lf + 1 - start));
        runner_.PendingInput()->Add(partial_);
        partial_.clear();
        start = lf + 1;
    }
    partial_.append(data.substr(start));
    // Input without line ends still flows, in pieces.
    if (partial_.size() >= kReadBytes) {
        runner_.PendingInput()->Add(partial_);
        partial_.clear();
    }
}

void InputForwarder::End() {
    open_ = false;
    if (!partial_.empty()) runner_.PendingInput()->Add(partial_);
    partial_.clear();
    runner_.CloseInput();
}

} // namespace conrun

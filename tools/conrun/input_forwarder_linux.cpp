#include "tools/conrun/input_forwarder.h"

#include "platform/support/retry_on_eintr.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace conrun {
namespace {

constexpr int kStdin = 0;

// Input from a pipe is read between the main thread's other work; a larger pipe lets its writer
// go on meanwhile. Refused beyond the system's limit, and then simply left as it is.
constexpr int kInputPipeBytes = 1024 * 1024;

} // namespace

struct StandardInput::State {
    bool terminal = isatty(kStdin) == 1;
};

StandardInput::StandardInput() : state_(std::make_shared<State>()) {
    struct stat info {};
    if (fstat(kStdin, &info) == 0 && S_ISFIFO(info.st_mode))
        fcntl(kStdin, F_SETPIPE_SZ, kInputPipeBytes);
}

StandardInput::~StandardInput() = default;

bool StandardInput::IsNullDevice() {
    struct stat input {};
    struct stat null {};
    return fstat(kStdin, &input) == 0 && S_ISCHR(input.st_mode) && stat("/dev/null", &null) == 0 &&
           input.st_rdev == null.st_rdev;
}

bool StandardInput::MayRead() const {
    // A terminal is read only while conrun is in its foreground, as a shell's background job
    // reading it would be stopped.
    return !state_->terminal || tcgetpgrp(kStdin) == getpgrp();
}

StandardInput::Ready StandardInput::Read(std::string& data) {
    if (!MayRead()) return Ready::Nothing;
    pollfd ready{kStdin, POLLIN, 0};
    if (RetryOnEintr([&] { return poll(&ready, 1, 0); }) <= 0) return Ready::Nothing;
    data.resize(kReadBytes);
    const ssize_t n = RetryOnEintr([&] { return read(kStdin, data.data(), data.size()); });
    if (n < 0 && errno == EAGAIN) return Ready::Nothing;
    if (n <= 0) return Ready::End;
    data.resize(static_cast<std::size_t>(n));
    return Ready::Data;
}

} // namespace conrun

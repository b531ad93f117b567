#include "tools/conrun/main_wait.h"

#include "platform/toolkit/core/main_thread.h"
#include "tools/conrun/taken_signals.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <system_error>
#include <unistd.h>

namespace conrun {
namespace {

constexpr int kStdin = 0;
constexpr int kStdout = 1;

int Checked(int fd) {
    if (fd < 0) throw std::system_error(errno, std::generic_category());
    return fd;
}

} // namespace

struct MainWait::State {
    // The signal descriptor is only polled: the signals are taken where they are served.
    int wakeUp = -1;
    int signals = -1;

    ~State() {
        if (wakeUp >= 0) close(wakeUp);
        if (signals >= 0) close(signals);
    }
};

MainWait::MainWait() : state_(std::make_shared<State>()) {
    state_->wakeUp = Checked(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    state_->signals = Checked(signalfd(-1, &TakenSignals(), SFD_CLOEXEC | SFD_NONBLOCK));
    TMainThread::Instance().SetWakeHandler([state = state_] {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(state->wakeUp, &one, sizeof one);
    });
}

MainWait::~MainWait() {
    TMainThread::Instance().SetWakeHandler(nullptr);
}

void MainWait::Wait(const Watch& watch) {
    pollfd ready[4] = {{state_->wakeUp, POLLIN, 0}, {state_->signals, POLLIN, 0}};
    nfds_t count = 2;
    if (watch.input) ready[count++] = {kStdin, POLLIN, 0};
    if (watch.output) ready[count++] = {kStdout, POLLOUT, 0};
    int timeoutMs = -1;
    if (watch.until) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*watch.until - Clock::now());
        timeoutMs = static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, INT_MAX));
    }
    // An interruption (conrun stopped and continued) ends the wait like any other event.
    poll(ready, count, timeoutMs);
    if (ready[0].revents != 0) {
        std::uint64_t woken = 0;
        [[maybe_unused]] const ssize_t n = read(state_->wakeUp, &woken, sizeof woken);
    }
}

} // namespace conrun

#include "tools/conrun/main_wait.h"

#include "platform/toolkit/core/main_thread.h"
#include "tools/conrun/taken_signals.h"

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace conrun {
namespace {

constexpr int kStdin = 0;
constexpr int kStdout = 1;
// The wake-up: a signal the main thread takes anyway, whose pass only looks at the child again,
// sent to the main thread alone. Pending until that pass takes it, it needs no descriptor.
constexpr int kWakeSignal = SIGCHLD;
// Without its signal descriptor the main thread looks again this often, as the window's runs do.
constexpr int kPauseMs = 1;

} // namespace

struct MainWait::State {
    const pthread_t mainThread = pthread_self();
    // Only polled: the signals are taken where they are served. -1 until the run's own
    // descriptors are made, and for good when none was left then.
    int signals = -1;
    bool signalsTried = false;

    ~State() {
        if (signals >= 0) close(signals);
    }
};

MainWait::MainWait() : state_(std::make_shared<State>()) {
    sigset_t wake;
    sigemptyset(&wake);
    sigaddset(&wake, kWakeSignal);
    TakeSignals(wake);
    TMainThread::Instance().SetWakeHandler(
        [thread = state_->mainThread] { pthread_kill(thread, kWakeSignal); });
}

MainWait::~MainWait() {
    TMainThread::Instance().SetWakeHandler(nullptr);
}

void MainWait::Wait(const Watch& watch) {
    if (watch.runHasItsDescriptors && !state_->signalsTried) {
        state_->signalsTried = true;
        state_->signals = signalfd(-1, &TakenSignals(), SFD_CLOEXEC | SFD_NONBLOCK);
    }
    pollfd ready[3];
    nfds_t count = 0;
    if (state_->signals >= 0) ready[count++] = {state_->signals, POLLIN, 0};
    if (watch.input) ready[count++] = {kStdin, POLLIN, 0};
    if (watch.output) ready[count++] = {kStdout, POLLOUT, 0};
    int timeoutMs = -1;
    if (watch.until) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*watch.until - Clock::now());
        timeoutMs = static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, INT_MAX));
    }
    if (state_->signals < 0) timeoutMs = timeoutMs < 0 ? kPauseMs : std::min(timeoutMs, kPauseMs);
    if (state_->signals < 0 && count == 0) {
        // The wake-up alone can be waited for without a descriptor: taken here, it is one the
        // next pass would have taken without a look at it.
        sigset_t wake;
        sigemptyset(&wake);
        sigaddset(&wake, kWakeSignal);
        const timespec pause{0, static_cast<long>(timeoutMs) * 1000 * 1000};
        sigtimedwait(&wake, nullptr, &pause);
        return;
    }
    // An interruption (conrun stopped and continued) ends the wait like any other event.
    poll(ready, count, timeoutMs);
}

} // namespace conrun

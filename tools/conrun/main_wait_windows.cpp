/*
 * Lets the main thread sleep until the handler given to TMainThread sets an event or the watch's
 * deadline passes. Wait does not tell which of the two ended it, so the caller must look at both.
 */
#include "tools/conrun/main_wait.h"

#include "platform/toolkit/core/main_thread.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <system_error>

namespace conrun {

struct MainWait::State {
    HANDLE wakeUp = nullptr;

    ~State() {
        if (wakeUp != nullptr) CloseHandle(wakeUp);
    }
};

MainWait::MainWait() : state_(std::make_shared<State>()) {
    // Auto-reset and unset at first: a wake that comes before the wait is kept and ends the next
    // one, and several wakes before a wait count as one.
    state_->wakeUp = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (state_->wakeUp == nullptr)
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category());
    // The handler holds its own share of the state, so the event stays open as long as a copy of
    // the handler exists.
    TMainThread::Instance().SetWakeHandler([state = state_] { SetEvent(state->wakeUp); });
}

MainWait::~MainWait() {
    TMainThread::Instance().SetWakeHandler(nullptr);
}

void MainWait::Wait(const Watch& watch) {
    DWORD timeoutMs = INFINITE;
    if (watch.until) {
        // Rounded up: with 0.4 ms left, rounding down would give a wait of 0 and the caller would
        // spin until the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*watch.until - Clock::now());
        // A deadline already past gives 0; a very distant one stops one short of INFINITE, which
        // would mean no deadline at all.
        timeoutMs = static_cast<DWORD>(std::clamp<std::int64_t>(left.count(), 0, INFINITE - 1));
    }
    WaitForSingleObject(state_->wakeUp, timeoutMs);
}

} // namespace conrun

/*
 * Holds only an id and the event: the enabled state and interval are read from and written to the
 * main thread's queue.
 */
#include "platform/toolkit/core/timer.h"

#include "platform/toolkit/core/main_thread.h"

TTimer::TTimer(TComponent* AOwner)
    : TComponent(AOwner), FId(TMainThread::Instance().AddTimer([this] {
          // OnTimer is looked up at each firing, so it may be assigned after construction or left
          // empty.
          if (OnTimer) OnTimer(this);
      })) {
    TMainThread::Instance().SetTimer(FId, true, DefaultIntervalMs);
}

TTimer::~TTimer() {
    TMainThread::Instance().RemoveTimer(FId);
}

bool TTimer::Enabled() const {
    return TMainThread::Instance().TimerEnabled(FId);
}

void TTimer::SetEnabled(bool enabled) {
    TMainThread::Instance().SetTimer(FId, enabled, std::nullopt);
}

std::uint32_t TTimer::Interval() const {
    return TMainThread::Instance().TimerInterval(FId);
}

void TTimer::SetInterval(std::uint32_t interval) {
    TMainThread::Instance().SetTimer(FId, std::nullopt, interval);
}

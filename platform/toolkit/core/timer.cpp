#include "platform/toolkit/core/timer.h"

#include "platform/toolkit/core/main_thread.h"

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
    auto& mainThread = TMainThread::Instance();
    mainThread.AddTimer(this);
    mainThread.SetTimer(this, true, DefaultTimerIntervalMs);
}

TTimer::~TTimer() {
    TMainThread::Instance().RemoveTimer(this);
}

bool TTimer::Enabled() const {
    return TMainThread::Instance().TimerEnabled(this);
}

void TTimer::SetEnabled(bool enabled) {
    TMainThread::Instance().SetTimer(this, enabled, std::nullopt);
}

std::uint32_t TTimer::Interval() const {
    return TMainThread::Instance().TimerInterval(this);
}

void TTimer::SetInterval(std::uint32_t interval) {
    TMainThread::Instance().SetTimer(this, std::nullopt, interval);
}

void TTimer::Fire() {
    if (OnTimer) OnTimer(this);
}

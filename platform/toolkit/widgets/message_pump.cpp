#include "platform/toolkit/widgets/message_pump.h"

#include "platform/toolkit/core/main_thread.h"

#include <QMetaObject>

#include <algorithm>
#include <chrono>

TMessagePump::TMessagePump() : FTarget(std::make_shared<TWakeTarget>()) {
    FTarget->Pump = this;
    FTimer.setSingleShot(true);
    // A coarse timer may fire early, and a toolkit timer found not yet due would wait again.
    FTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&FTimer, &QTimer::timeout, &FReceiver, [this] { Pass(); });

    std::weak_ptr<TWakeTarget> weakTarget = FTarget;
    auto wake = [weakTarget] {
        auto target = weakTarget.lock();
        if (!target || target->Pending.exchange(true)) return;
        std::lock_guard guard(target->Lock);
        if (TMessagePump* pump = target->Pump)
            QMetaObject::invokeMethod(
                &pump->FReceiver, [pump] { pump->Pass(); }, Qt::QueuedConnection);
    };
    TMainThread::Instance().SetWakeHandler(wake);
    // Work may have been queued before the handler existed.
    wake();
}

TMessagePump::~TMessagePump() {
    TMainThread::Instance().SetWakeHandler(nullptr);
    std::lock_guard guard(FTarget->Lock);
    FTarget->Pump = nullptr;
}

void TMessagePump::Pass() {
    // Cleared first: work arriving while this pass runs must post another one.
    FTarget->Pending.store(false);
    TMainThread::Instance().ProcessMessages();
    ArmTimer();
}

void TMessagePump::ArmTimer() {
    auto due = TMainThread::Instance().NextTimerDue();
    if (!due) {
        FTimer.stop();
        return;
    }
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - TMainThread::Clock::now());
    FTimer.start(static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0)));
}

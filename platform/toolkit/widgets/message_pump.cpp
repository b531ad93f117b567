/*
 * Collapses wake-ups into one posted pass: the first sets Pending, and Pass clears it. The handler
 * holds its target weakly, so it does nothing once the pump is gone.
 */
#include "platform/toolkit/widgets/message_pump.h"

#include "platform/toolkit/core/main_thread.h"

#include <algorithm>

TMessagePump::TMessagePump(TPost post, TArm arm)
    : FTarget(std::make_shared<TWakeTarget>()), FArm(std::move(arm)) {
    FTarget->Post = std::move(post);
    std::weak_ptr<TWakeTarget> weakTarget = FTarget;
    auto wake = [weakTarget] {
        auto target = weakTarget.lock();
        if (!target || target->Pending.exchange(true)) return;
        // Post runs under the lock, so the destructor waits for a call in progress; Post must only
        // queue a pass, not run it at once.
        std::lock_guard guard(target->Lock);
        if (target->Post) target->Post();
    };
    TMainThread::Instance().SetWakeHandler(wake);
    // Work may have been queued before the handler existed.
    wake();
}

TMessagePump::~TMessagePump() {
    TMainThread::Instance().SetWakeHandler(nullptr);
    std::lock_guard guard(FTarget->Lock);
    FTarget->Post = nullptr;
}

void TMessagePump::Pass() {
    // Cleared first: work arriving while this pass runs must post another one.
    FTarget->Pending.store(false);
    TMainThread::Instance().ProcessMessages();
    auto due = TMainThread::Instance().NextTimerDue();
    if (!due) {
        FArm(std::nullopt);
        return;
    }
    // Rounded up so that the loop does not wake early: 0.3 ms gives 1 ms, and an overdue timer
    // gives 0.
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - TMainThread::Clock::now());
    FArm(std::max(wait, std::chrono::milliseconds(0)));
}

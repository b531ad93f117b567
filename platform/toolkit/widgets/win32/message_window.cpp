/*
 * Runs the main thread's queued work and timers from a hidden window. The wake handler posts a
 * message to it; that message, or the window's timer, starts a pass that processes the work and
 * then sets the timer for the next due time. The Pending flag merges wake-ups into one message,
 * and the lock keeps the window handle valid while a wake-up posts.
 */
#include "platform/toolkit/widgets/win32/message_window.h"

#include "platform/toolkit/core/main_thread.h"
#include "platform/toolkit/widgets/win32/window_support.h"

#include <algorithm>
#include <chrono>

namespace {
constexpr UINT WakeMessage = WM_APP + 1;
constexpr UINT_PTR TimerId = 1;
} // namespace

TMessageWindow::TMessageWindow() : FTarget(std::make_shared<TWakeTarget>()) {
    win32::RegisterWindowClass("QuorpelMessages", WindowProc, nullptr);
    FWindow = CreateWindowExA(0, "QuorpelMessages", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              win32::Instance(), nullptr);
    SetWindowLongPtrA(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    FTarget->Window = FWindow;

    // A weak pointer, so a handler still held elsewhere does nothing once the target is gone.
    std::weak_ptr<TWakeTarget> weakTarget = FTarget;
    auto wake = [weakTarget] {
        auto target = weakTarget.lock();
        if (!target || target->Pending.exchange(true)) return;
        std::lock_guard guard(target->Lock);
        if (target->Window) PostMessageA(target->Window, WakeMessage, 0, 0);
    };
    TMainThread::Instance().SetWakeHandler(wake);
    // Work may have been queued before the handler existed.
    wake();
}

TMessageWindow::~TMessageWindow() {
    TMainThread::Instance().SetWakeHandler(nullptr);
    {
        // Waits for a wake-up that is just posting; later ones find no window, so none posts to a
        // destroyed handle.
        std::lock_guard guard(FTarget->Lock);
        FTarget->Window = nullptr;
    }
    DestroyWindow(FWindow);
}

LRESULT CALLBACK TMessageWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    auto* self = reinterpret_cast<TMessageWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self != nullptr && (message == WakeMessage || (message == WM_TIMER && wParam == TimerId))) {
        self->Pass();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void TMessageWindow::Pass() {
    // Cleared first: work arriving while this pass runs must post another one.
    FTarget->Pending.store(false);
    TMainThread::Instance().ProcessMessages();
    ArmTimer();
}

void TMessageWindow::ArmTimer() {
    auto due = TMainThread::Instance().NextTimerDue();
    if (!due) {
        KillTimer(FWindow, TimerId);
        return;
    }
    // Rounded up so the timer does not fire before the work is due: 2.3 ms waits 3. Overdue work
    // gives zero or less and waits 1.
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - TMainThread::Clock::now());
    SetTimer(FWindow, TimerId,
             static_cast<UINT>(std::max<std::chrono::milliseconds::rep>(wait.count(), 1)), nullptr);
}

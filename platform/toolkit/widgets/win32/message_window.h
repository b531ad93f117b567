// Drives the main thread's queue and timers from the Win32 message loop: work handed to the main
// thread posts a message to a hidden message-only window, which runs it; a Win32 timer on the same
// window waits for the next due toolkit timer. Messages keep flowing in modal loops too (message
// boxes, the file dialog), so hand-overs never stall there.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>

class TMessageWindow {
public:
    TMessageWindow();
    TMessageWindow(const TMessageWindow&) = delete;
    TMessageWindow& operator=(const TMessageWindow&) = delete;
    ~TMessageWindow();

private:
    // What a wake handler, called from any thread, needs; it may outlive the window.
    struct TWakeTarget {
        std::mutex Lock;
        HWND Window = nullptr;
        // A pass is already on its way; a flood of wake-ups posts one pass, not one each.
        std::atomic<bool> Pending{false};
    };
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Pass();
    void ArmTimer();

    HWND FWindow;
    std::shared_ptr<TWakeTarget> FTarget;
};

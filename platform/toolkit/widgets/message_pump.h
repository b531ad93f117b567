// Drives the main thread's queue and timers from Qt's event loop: work handed to the main thread
// wakes the loop, which runs it; a single-shot Qt timer waits for the next due toolkit timer.
#pragma once

#include <QObject>
#include <QTimer>

#include <atomic>
#include <memory>
#include <mutex>

class TMessagePump {
public:
    TMessagePump();
    TMessagePump(const TMessagePump&) = delete;
    TMessagePump& operator=(const TMessagePump&) = delete;
    ~TMessagePump();

private:
    // What a wake handler, called from any thread, needs; it may outlive the pump.
    struct TWakeTarget {
        std::mutex Lock;
        TMessagePump* Pump = nullptr;
        // A pass is already on its way; a flood of wake-ups posts one pass, not one each.
        std::atomic<bool> Pending{false};
    };

    void Pass();
    void ArmTimer();

    QObject FReceiver;
    QTimer FTimer;
    std::shared_ptr<TWakeTarget> FTarget;
};

// Drives the main thread's queue and timers from a system's message loop: work handed to the main
// thread wakes the loop through Post, called from any thread (a flood of wake-ups posts one
// pass); the loop then calls Pass, which runs the work and has Arm wait for the next due toolkit
// timer (no value: none is due).
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class TMessagePump {
public:
    using TPost = std::function<void()>;
    using TArm = std::function<void(std::optional<std::chrono::milliseconds> wait)>;

    TMessagePump(TPost post, TArm arm);
    TMessagePump(const TMessagePump&) = delete;
    TMessagePump& operator=(const TMessagePump&) = delete;
    ~TMessagePump();

    void Pass();

private:
    // What a wake handler, called from any thread, needs; it may outlive the pump.
    struct TWakeTarget {
        std::mutex Lock;
        TPost Post;
        // A pass is already on its way.
        std::atomic<bool> Pending{false};
    };

    std::shared_ptr<TWakeTarget> FTarget;
    TArm FArm;
};

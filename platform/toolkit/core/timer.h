// An interval timer: OnTimer runs on the main thread every Interval milliseconds while Enabled.
// Enabled and Interval may be changed from any thread.
#pragma once

#include "platform/toolkit/core/component.h"

#include <cstdint>

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    bool Enabled() const;
    void SetEnabled(bool enabled);
    std::uint32_t Interval() const;
    void SetInterval(std::uint32_t interval);

    TNotifyEvent OnTimer;

    // Main thread, from the queue: one tick.
    void Fire();
};

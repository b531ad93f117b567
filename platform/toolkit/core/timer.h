// An interval timer: OnTimer runs on the main thread every Interval milliseconds while Enabled.
// Enabled and Interval may be changed from any thread.
#pragma once

#include "platform/toolkit/core/component.h"

#include <cstdint>

class TTimer : public TComponent {
public:
    // A new timer is enabled, with this interval.
    static constexpr std::uint32_t DefaultIntervalMs = 1000;

    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    bool Enabled() const;
    void SetEnabled(bool enabled);
    std::uint32_t Interval() const;
    void SetInterval(std::uint32_t interval);

    TNotifyEvent OnTimer;

private:
    // The main-thread queue's name for this timer.
    std::uint64_t FId;
};

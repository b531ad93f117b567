// Counts whole seconds since a run started and since its last delivered line. The timer ticks on
// the main thread; the counters also follow a monotonic clock, so seconds a busy or blocked main
// thread did not tick are made up, and the run's worker reads them right whenever it asks.
#pragma once

#include "platform/toolkit/core/timer.h"

#include <atomic>
#include <cstdint>

class TRunWatchdog : public TTimer {
public:
    explicit TRunWatchdog(TComponent* AOwner);

    void Tick(TObject* Sender);
    // The timer ticks only for limits in units of TickMs or more: finer units follow the clock
    // alone, and an idle run then wakes nobody every second.
    void StartCounting(std::int32_t unitMs = 1000);
    void ResetIdle();
    // Moves the last output later by this span (never past now): time that was not the child's
    // silence, though no line came.
    void ExcludeFromIdle(std::int64_t spanNs);
    // Also freezes the counters at their values of this moment.
    void StopCounting();

    std::int32_t SecondsSinceStart() const;
    std::int32_t SecondsSinceOutput() const;

    // A limit above 0 is exceeded once its counter has passed it. The limits count in units of
    // unitMs milliseconds; the ticks count seconds, so finer units follow the clock alone (a tick
    // just after an output would otherwise count as a whole second of silence).
    bool TimeLimitExceeded(std::int32_t maxTimeAfterBeginning, std::int32_t maxTimeAfterLastOutput,
                           std::int32_t unitMs = 1000) const;
    // Milliseconds by the clock until the first of the limits above 0 is exceeded (0 if one is);
    // -1 while none is set or counting has not begun.
    std::int64_t MsUntilLimitExceeded(std::int32_t maxTimeAfterBeginning,
                                      std::int32_t maxTimeAfterLastOutput,
                                      std::int32_t unitMs = 1000) const;

private:
    std::int64_t ClockUnitsSince(std::int64_t sinceNs, std::int32_t unitMs) const;
    std::int64_t UnitsSince(std::int32_t ticks, std::int64_t sinceNs, std::int32_t unitMs) const;

    std::atomic<std::int32_t> FTicksSinceStart{0};
    std::atomic<std::int32_t> FTicksSinceOutput{0};
    // Monotonic clock readings in nanoseconds; FStoppedAt is 0 while counting.
    std::atomic<std::int64_t> FStartedAt{0};
    std::atomic<std::int64_t> FLastOutputAt{0};
    std::atomic<std::int64_t> FStoppedAt{0};
};

// Counts whole seconds since a run started and since its last delivered line. The counters advance
// on the main thread and are read and reset by the run's worker.
#pragma once

#include "platform/toolkit/core/timer.h"

#include <atomic>
#include <cstdint>

class TRunWatchdog : public TTimer {
public:
    explicit TRunWatchdog(TComponent* AOwner);

    void Tick(TObject* Sender);
    void StartCounting();
    void ResetIdle();
    void StopCounting();

    std::int32_t SecondsSinceStart() const { return FSecondsSinceStart.load(); }
    std::int32_t SecondsSinceOutput() const { return FSecondsSinceOutput.load(); }

    // A limit above 0 is exceeded once its counter has passed it.
    bool TimeLimitExceeded(std::int32_t maxTimeAfterBeginning,
                           std::int32_t maxTimeAfterLastOutput) const;

private:
    std::atomic<std::int32_t> FSecondsSinceStart{0};
    std::atomic<std::int32_t> FSecondsSinceOutput{0};
};

#include "runner/run_watchdog.h"

namespace {
// The counters count seconds.
constexpr std::uint32_t TickMs = 1000;

bool Exceeded(std::int32_t limit, std::int32_t counter) {
    return limit > 0 && limit < counter;
}
} // namespace

TRunWatchdog::TRunWatchdog(TComponent* AOwner) : TTimer(AOwner) {
    SetEnabled(false);
    OnTimer = [this](TObject* Sender) { Tick(Sender); };
}

void TRunWatchdog::Tick(TObject*) {
    ++FSecondsSinceStart;
    ++FSecondsSinceOutput;
}

void TRunWatchdog::StartCounting() {
    SetInterval(TickMs);
    FSecondsSinceStart = 0;
    FSecondsSinceOutput = 0;
    SetEnabled(true);
}

void TRunWatchdog::ResetIdle() {
    FSecondsSinceOutput = 0;
}

void TRunWatchdog::StopCounting() {
    SetEnabled(false);
}

bool TRunWatchdog::TimeLimitExceeded(std::int32_t maxTimeAfterBeginning,
                                     std::int32_t maxTimeAfterLastOutput) const {
    return Exceeded(maxTimeAfterBeginning, SecondsSinceStart()) ||
           Exceeded(maxTimeAfterLastOutput, SecondsSinceOutput());
}

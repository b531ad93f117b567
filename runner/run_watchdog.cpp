#include "runner/run_watchdog.h"

#include <algorithm>
#include <chrono>

namespace {
// The counters count seconds.
constexpr std::uint32_t TickMs = 1000;

bool Exceeded(std::int32_t limit, std::int64_t counter) {
    // A limit of 5 is exceeded at 6, not at 5; zero or a negative limit switches the check off.
    return limit > 0 && limit < counter;
}

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

TRunWatchdog::TRunWatchdog(TComponent* AOwner) : TTimer(AOwner) {
    SetEnabled(false);
    OnTimer = [this](TObject* Sender) { Tick(Sender); };
}

void TRunWatchdog::Tick(TObject*) {
    ++FTicksSinceStart;
    ++FTicksSinceOutput;
}

void TRunWatchdog::StartCounting(std::int32_t unitMs) {
    SetInterval(TickMs);
    const std::int64_t now = NowNs();
    FStoppedAt = 0;
    FStartedAt = now;
    FLastOutputAt = now;
    FTicksSinceStart = 0;
    FTicksSinceOutput = 0;
    SetEnabled(unitMs >= static_cast<std::int32_t>(TickMs));
}

void TRunWatchdog::ResetIdle() {
    FLastOutputAt = NowNs();
    FTicksSinceOutput = 0;
}

void TRunWatchdog::ExcludeFromIdle(std::int64_t spanNs) {
    if (FLastOutputAt.load() == 0 || FStoppedAt.load() != 0) return;
    const std::int64_t now = NowNs();
    // With the last output 10 s ago, a span of 4 s moves it to 6 s ago; a negative span moves
    // nothing.
    const std::int64_t lastOutputAt =
        std::min(FLastOutputAt.load() + std::max<std::int64_t>(spanNs, 0), now);
    FLastOutputAt = lastOutputAt;
    // The ticks must come down too, here to at most 6, because UnitsSince takes the larger count
    // and would otherwise hide the shift.
    FTicksSinceOutput = std::min<std::int32_t>(
        FTicksSinceOutput.load(),
        static_cast<std::int32_t>((now - lastOutputAt) / (std::int64_t{TickMs} * 1000000)));
}

void TRunWatchdog::StopCounting() {
    FStoppedAt = NowNs();
    SetEnabled(false);
}

std::int64_t TRunWatchdog::ClockUnitsSince(std::int64_t sinceNs, std::int32_t unitMs) const {
    if (sinceNs == 0) return 0;
    const std::int64_t stoppedAt = FStoppedAt.load();
    const std::int64_t until = stoppedAt != 0 ? stoppedAt : NowNs();
    // An output noted after the stop would give a negative span; it counts as 0.
    return std::max<std::int64_t>(until - sinceNs, 0) / (std::int64_t{unitMs} * 1000000);
}

std::int64_t TRunWatchdog::UnitsSince(std::int32_t ticks, std::int64_t sinceNs,
                                      std::int32_t unitMs) const {
    if (unitMs < static_cast<std::int32_t>(TickMs)) return ClockUnitsSince(sinceNs, unitMs);
    // With 2 ticks but 5.4 s on the clock, a unit of 1000 gives 5.
    return std::max(std::int64_t{ticks} * TickMs / unitMs, ClockUnitsSince(sinceNs, unitMs));
}

std::int32_t TRunWatchdog::SecondsSinceStart() const {
    return static_cast<std::int32_t>(UnitsSince(FTicksSinceStart.load(), FStartedAt.load(), 1000));
}

std::int32_t TRunWatchdog::SecondsSinceOutput() const {
    return static_cast<std::int32_t>(
        UnitsSince(FTicksSinceOutput.load(), FLastOutputAt.load(), 1000));
}

std::int64_t TRunWatchdog::MsUntilLimitExceeded(std::int32_t maxTimeAfterBeginning,
                                                std::int32_t maxTimeAfterLastOutput,
                                                std::int32_t unitMs) const {
    unitMs = std::max(unitMs, 1);
    const std::int64_t now = NowNs();
    std::int64_t soonest = -1;
    const auto consider = [&](std::int32_t limit, std::int64_t sinceNs) {
        if (limit <= 0 || sinceNs == 0) return;
        // Exceeded once the counter has passed the limit: one unit after it.
        const std::int64_t dueNs = sinceNs + (std::int64_t{limit} + 1) * unitMs * 1000000;
        const std::int64_t leftMs = std::max<std::int64_t>(dueNs - now + 999999, 0) / 1000000;
        soonest = soonest < 0 ? leftMs : std::min(soonest, leftMs);
    };
    consider(maxTimeAfterBeginning, FStartedAt.load());
    consider(maxTimeAfterLastOutput, FLastOutputAt.load());
    return soonest;
}

bool TRunWatchdog::TimeLimitExceeded(std::int32_t maxTimeAfterBeginning,
                                     std::int32_t maxTimeAfterLastOutput,
                                     std::int32_t unitMs) const {
    // Keeps the divisions by unitMs from dividing by zero.
    unitMs = std::max(unitMs, 1);
    return Exceeded(maxTimeAfterBeginning,
                    UnitsSince(FTicksSinceStart.load(), FStartedAt.load(), unitMs)) ||
           Exceeded(maxTimeAfterLastOutput,
                    UnitsSince(FTicksSinceOutput.load(), FLastOutputAt.load(), unitMs));
}

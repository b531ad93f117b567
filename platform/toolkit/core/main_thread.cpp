#include "platform/toolkit/core/main_thread.h"

#include <utility>
#include <vector>

namespace {
// Captured during static initialisation, which runs on the program's initial thread.
const std::thread::id initialThread = std::this_thread::get_id();

// While lines flood in, the other side of a hand-over answers within microseconds; waiting that
// long before sleeping saves the two wake-ups that otherwise bound the hand-overs per second.
constexpr auto BriefWait = std::chrono::microseconds(50);

// In a flood, a pass of an event loop per call would cost more than the call; a pass takes the
// calls that keep coming for this long, short enough for the loop to stay responsive.
constexpr auto FloodBudget = std::chrono::milliseconds(5);

template <typename Ready> bool AwaitBriefly(Ready ready) {
    const auto until = TMainThread::Clock::now() + BriefWait;
    while (!ready()) {
        if (TMainThread::Clock::now() >= until) return false;
        std::this_thread::yield();
    }
    return true;
}
} // namespace

TMainThread& TMainThread::Instance() {
    // Never destroyed: a self-freeing thread wakes the queue as its very last step, which may come
    // after the main thread has returned from main.
    static auto* instance = new TMainThread;
    return *instance;
}

TMainThread::TMainThread() : FMainId(initialThread) {}

bool TMainThread::IsMainThread() const {
    std::lock_guard guard(FLock);
    return std::this_thread::get_id() == FMainId;
}

void TMainThread::NotifyLocked() {
    ++FGeneration;
    FWork.notify_all();
}

void TMainThread::Enqueue(Call* call) {
    std::function<void()> wake;
    {
        std::lock_guard guard(FLock);
        bool wasEmpty = FCalls.empty();
        FCalls.push_back(call);
        NotifyLocked();
        // One wake per batch keeps an event loop from drowning in wake-ups during a flood.
        if (wasEmpty) wake = FWakeHandler;
    }
    if (wake) wake();
}

void TMainThread::Post(std::function<void()> call) {
    auto* posted = new Call{std::move(call), false, false, nullptr};
    Enqueue(posted);
}

bool TMainThread::HasWaitingCalls() const {
    std::lock_guard guard(FLock);
    return !FCalls.empty();
}

void TMainThread::Send(const std::function<void()>& call) {
    Send(call, Clock::duration::max(), nullptr);
}

void TMainThread::Send(const std::function<void()>& call, Clock::duration checkEvery,
                       const std::function<void()>& whileWaiting) {
    if (IsMainThread()) {
        call();
        return;
    }
    Call sent{call, true, false, nullptr};
    Enqueue(&sent);
    if (!AwaitBriefly([&] { return sent.Done.load(); })) {
        std::unique_lock lock(FLock);
        auto done = [&] { return sent.Done.load(); };
        if (!whileWaiting) {
            FCallDone.wait(lock, done);
        } else {
            while (!FCallDone.wait_for(lock, checkEvery, done)) {
                lock.unlock();
                whileWaiting();
                lock.lock();
            }
        }
    }
    if (sent.Error) std::rethrow_exception(sent.Error);
}

bool TMainThread::RunCalls() {
    std::vector<Call*> batch;
    {
        std::lock_guard guard(FLock);
        if (FCalls.empty()) return false;
        batch.swap(FCalls);
        FCalls.swap(FSpareCalls);
    }
    for (Call* call : batch) {
        std::exception_ptr error;
        try {
            call->Run();
        } catch (...) {
            error = std::current_exception();
        }
        if (call->Synchronous) {
            std::lock_guard guard(FLock);
            call->Error = error;
            call->Done = true;
            FCallDone.notify_all();
        } else {
            delete call;
        }
    }
    batch.clear();
    std::lock_guard guard(FLock);
    if (batch.capacity() > FSpareCalls.capacity()) FSpareCalls.swap(batch);
    return true;
}

bool TMainThread::RunDueTimers() {
    std::vector<std::pair<TTimerId, std::function<void()>>> due;
    {
        std::lock_guard guard(FLock);
        auto now = Clock::now();
        for (auto& [timer, state] : FTimers) {
            if (!state.Enabled || state.Interval == 0 || state.Due > now) continue;
            state.Due += std::chrono::milliseconds(state.Interval);
            // A main thread that was busy for long runs a late timer once, not once per interval.
            if (state.Due <= now) state.Due = now + std::chrono::milliseconds(state.Interval);
            due.emplace_back(timer, state.Fire);
        }
    }
    for (const auto& [timer, fire] : due) {
        // An earlier handler of this pass may have stopped or freed this timer.
        if (!TimerEnabled(timer)) continue;
        fire();
    }
    return !due.empty();
}

bool TMainThread::ProcessMessages() {
    bool ran = false;
    const auto until = Clock::now() + FloodBudget;
    for (;;) {
        const std::uint64_t generation = FGeneration.load();
        if (!RunCalls()) break;
        ran = true;
        if (Clock::now() >= until) break;
        if (!AwaitBriefly([&] { return FGeneration.load() != generation; })) break;
    }
    ran = RunDueTimers() || ran;
    return ran;
}

bool TMainThread::RunUntil(const std::function<bool()>& done, Clock::duration timeout,
                           bool runTimers) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const std::uint64_t generation = FGeneration.load();
        const bool callsFlow = RunCalls();
        if (runTimers) RunDueTimers();
        if (done()) return true;
        if (Clock::now() >= deadline) return false;
        // Only while calls flow is the next one worth a brief wait; an idle queue is slept on at
        // once, so that a program waiting for hours spends nothing on spinning.
        if (callsFlow && AwaitBriefly([&] { return FGeneration.load() != generation; })) continue;
        std::unique_lock lock(FLock);
        auto until = deadline;
        if (runTimers) {
            for (const auto& [timer, state] : FTimers)
                if (state.Enabled && state.Interval > 0 && state.Due < until) until = state.Due;
        }
        FWork.wait_until(lock, until, [&] { return FGeneration != generation; });
    }
}

void TMainThread::Wake() {
    std::function<void()> wake;
    {
        std::lock_guard guard(FLock);
        NotifyLocked();
        wake = FWakeHandler;
    }
    if (wake) wake();
}

void TMainThread::SetWakeHandler(std::function<void()> handler) {
    std::lock_guard guard(FLock);
    FWakeHandler = std::move(handler);
}

std::optional<TMainThread::Clock::time_point> TMainThread::NextTimerDue() const {
    std::lock_guard guard(FLock);
    std::optional<Clock::time_point> next;
    for (const auto& [timer, state] : FTimers)
        if (state.Enabled && state.Interval > 0 && (!next || state.Due < *next)) next = state.Due;
    return next;
}

TMainThread::TTimerId TMainThread::AddTimer(std::function<void()> fire) {
    std::lock_guard guard(FLock);
    const TTimerId timer = FNextTimerId++;
    FTimers.emplace(timer, TimerState{std::move(fire)});
    return timer;
}

void TMainThread::RemoveTimer(TTimerId timer) {
    std::lock_guard guard(FLock);
    FTimers.erase(timer);
}

void TMainThread::SetTimer(TTimerId timer, std::optional<bool> enabled,
                           std::optional<std::uint32_t> interval) {
    std::function<void()> wake;
    {
        std::lock_guard guard(FLock);
        auto it = FTimers.find(timer);
        if (it == FTimers.end()) return;
        auto& state = it->second;
        bool wasEnabled = state.Enabled;
        std::uint32_t oldInterval = state.Interval;
        if (enabled) state.Enabled = *enabled;
        if (interval) state.Interval = *interval;
        if (state.Enabled && (!wasEnabled || state.Interval != oldInterval))
            state.Due = Clock::now() + std::chrono::milliseconds(state.Interval);
        NotifyLocked();
        wake = FWakeHandler;
    }
    if (wake) wake();
}

bool TMainThread::TimerEnabled(TTimerId timer) const {
    std::lock_guard guard(FLock);
    auto it = FTimers.find(timer);
    return it != FTimers.end() && it->second.Enabled;
}

std::uint32_t TMainThread::TimerInterval(TTimerId timer) const {
    std::lock_guard guard(FLock);
    auto it = FTimers.find(timer);
    return it == FTimers.end() ? 0 : it->second.Interval;
}

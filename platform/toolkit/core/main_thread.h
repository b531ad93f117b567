// The main thread's queue: calls handed over from other threads and interval callbacks, both run
// on the main thread. A window's event loop drives it through the wake handler; programs without a
// window pump it with ProcessMessages or RunUntil.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class TMainThread {
public:
    using Clock = std::chrono::steady_clock;

    static TMainThread& Instance();

    bool IsMainThread() const;

    // Any thread: run call on the main thread later.
    void Post(std::function<void()> call);
    // Any thread: run call on the main thread and wait until it has run; runs inline on the main
    // thread. An exception from call comes out here.
    void Send(const std::function<void()>& call);
    // As Send; while the call waits for the main thread, whileWaiting runs on the sending thread
    // every checkEvery, so a sender stays able to act when the main thread is held up.
    void Send(const std::function<void()>& call, Clock::duration checkEvery,
              const std::function<void()>& whileWaiting);

    // Main thread: run every waiting call, and those that follow within microseconds for a few
    // milliseconds at most, then every due timer. True when anything ran.
    bool ProcessMessages();
    // Main thread: keep running calls (and timers when asked) until done() holds or timeout passes.
    bool RunUntil(const std::function<bool()>& done, Clock::duration timeout,
                  bool runTimers = true);
    // Any thread: a condition a RunUntil or an event loop waits for may have changed.
    void Wake();
    // Any thread: true while a posted or sent call waits for the main thread.
    bool HasWaitingCalls() const;

    // Called from any thread whenever new work arrives or Wake is called, so that an event loop can
    // schedule a pass.
    void SetWakeHandler(std::function<void()> handler);
    std::optional<Clock::time_point> NextTimerDue() const;

    // Interval callbacks, on which TTimer is built. Safe from any thread. A timer starts disabled,
    // with no interval; fire runs on the main thread once per interval while it is enabled.
    using TTimerId = std::uint64_t;
    TTimerId AddTimer(std::function<void()> fire);
    void RemoveTimer(TTimerId timer);
    // Changes what is given; an enabled timer starts a fresh interval when either changes.
    void SetTimer(TTimerId timer, std::optional<bool> enabled,
                  std::optional<std::uint32_t> interval);
    bool TimerEnabled(TTimerId timer) const;
    std::uint32_t TimerInterval(TTimerId timer) const;

private:
    struct Call {
        std::function<void()> Run;
        bool Synchronous = false;
        // Set after Error, so a sender that sees it without the lock also sees the error.
        std::atomic<bool> Done{false};
        std::exception_ptr Error;
    };
    struct TimerState {
        std::function<void()> Fire;
        bool Enabled = false;
        std::uint32_t Interval = 0;
        Clock::time_point Due{};
    };

    TMainThread();
    void Enqueue(Call* call);
    bool RunCalls();
    bool RunDueTimers();
    void NotifyLocked();

    mutable std::mutex FLock;
    std::condition_variable FWork;
    std::condition_variable FCallDone;
    // The queue and the emptied buffer of the last batch take turns, so a hand-over allocates
    // nothing; else a worker allocates what the main thread frees, both taking the heap's lock.
    std::vector<Call*> FCalls;
    std::vector<Call*> FSpareCalls;
    std::map<TTimerId, TimerState> FTimers;
    TTimerId FNextTimerId = 1;
    // Written under FLock; read without it by a main thread waiting briefly before it sleeps.
    std::atomic<std::uint64_t> FGeneration{0};
    std::function<void()> FWakeHandler;
    std::thread::id FMainId;
};

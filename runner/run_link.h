// What a component and one of its workers share for the length of a run. The worker frees itself
// when it ends, so the component never holds it directly: it asks through the link, under its lock,
// and the worker and its parts reach the component's lists, results and watchdog only while the
// link says the run still belongs to it.
#pragma once

#include "platform/toolkit/core/string_list.h"
#include "platform/winapi/winapi.h"
#include "runner/run_results.h"
#include "runner/run_watchdog.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <utility>

class TRunnerThread;

inline constexpr std::size_t CacheLineBytes = 64;

// The component's parts a run uses; they live as long as the component.
struct TComponentParts {
    // The component, as the events' Sender.
    TObject* Sender;
    TRunResults* Results;
    TStringList* CollectedLines;
    TStringList* PendingInput;
    // The component's binding, read on the main thread while it updates the caller's list.
    TStrings* const* TargetLines;
    // Read at every input item, not copied: the one setting a run follows while it goes.
    const std::atomic<bool>* InputToOutput;
    TRunWatchdog* Watchdog;
};

struct TRunLink {
    explicit TRunLink(const TComponentParts& parts) : Component(parts) {}
    TRunLink(const TRunLink&) = delete;
    TRunLink& operator=(const TRunLink&) = delete;
    ~TRunLink() {
        if (HANDLE wakeUp = WakeUp.load()) CloseHandle(wakeUp);
    }

    // From any thread: the worker's wait ends, and the worker looks at its stop request, queue
    // and limits. Before the worker has its event there is no wait to end: the worker looks at
    // all of them once it has it, before it first waits.
    void Wake() const {
        if (HANDLE wakeUp = WakeUp.load()) SetEvent(wakeUp);
    }

    // The worker, once: the event that ends its wait between passes, owned from now on; null for
    // a run that pauses instead.
    void SetWakeUp(HANDLE wakeUp) { WakeUp = wakeUp; }

    // Touched only through WithComponent, or on the main thread while OwnsComponent holds.
    const TComponentParts Component;

    // On a cache line of its own: the worker takes it for every line, while the main thread reads
    // the flags below for every line.
    alignas(CacheLineBytes) std::mutex Lock;
    // The flags change under the lock; being atomic, they can also be read without it by the main
    // thread, which alone sets the first two, and by Running.
    // A newer Start took the component's lists, results and watchdog over.
    alignas(CacheLineBytes) std::atomic<bool> Superseded{false};
    // The component is being destroyed; nothing of it may be touched.
    std::atomic<bool> ComponentGone{false};
    // The worker is being freed; the component must not touch it.
    std::atomic<bool> Finished{false};
    TRunnerThread* Worker = nullptr;
    // The caller asked for the child's input to be closed once the queue is written.
    bool InputEndRequested = false;
    std::atomic<HANDLE> WakeUp{nullptr};

    bool OwnsComponent() const { return !Superseded && !ComponentGone; }

    // Runs action, under the lock, only while this run still owns the component.
    template <typename Action> bool WithComponent(Action&& action) {
        std::lock_guard guard(Lock);
        if (!OwnsComponent()) return false;
        std::forward<Action>(action)();
        return true;
    }
};

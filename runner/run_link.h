// What a component and one of its workers share for the length of a run. The worker frees itself
// when it ends, so the component never holds it directly: it asks through the link, under its lock,
// and the worker reaches the component only while the link says the run still belongs to it.
#pragma once

#include <mutex>

class TRunnerThread;

struct TRunLink {
    std::mutex Lock;
    // A newer Start took the component's lists, results and watchdog over.
    bool Superseded = false;
    // The component is being destroyed; nothing of it may be touched.
    bool ComponentGone = false;
    // The worker is being freed; the component must not touch it.
    bool Finished = false;
    TRunnerThread* Worker = nullptr;
    // The caller asked for the child's input to be closed once the queue is written.
    bool InputEndRequested = false;

    bool OwnsComponent() const { return !Superseded && !ComponentGone; }
};

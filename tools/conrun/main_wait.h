// Where conrun's main thread sleeps between its passes: until a call is handed over to it (a line
// to print, the run's end, any wake-up of the main thread's queue), a signal it takes comes, its
// standard input has something, its standard output takes bytes again, or a deadline passes.
// Nothing happening costs nothing. On Linux a wake-up is a SIGCHLD sent to the main thread, which
// its next pass takes, and the wait needs one descriptor, for the signals; made only once the run
// has its own, it is the one conrun does without when none is left: the wait then lasts 1 ms at
// most, and, while it watches neither standard input nor output, ends at once for a wake-up.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

namespace conrun {

class MainWait {
public:
    using Clock = std::chrono::steady_clock;

    struct Watch {
        // Standard input's readiness; on Windows its reader thread wakes the wait instead.
        bool input = false;
        // Room on standard output; on Windows its writer thread wakes the wait instead.
        bool output = false;
        std::optional<Clock::time_point> until;
        // The run has made the descriptors it needs (its child has started): the wait may take
        // one of its own.
        bool runHasItsDescriptors = false;
    };

    // Becomes the main thread's wake-up: make it before the run starts, on the main thread.
    // Throws std::system_error when the system gives none (Windows: an event).
    MainWait();
    ~MainWait();
    MainWait(const MainWait&) = delete;
    MainWait& operator=(const MainWait&) = delete;

    // Main thread: returns once something of the watch happened, or at once when the main
    // thread was woken since the last wait.
    void Wait(const Watch& watch);

private:
    struct State;
    // On Windows shared with the wake handler, which a self-freeing thread may call after the
    // wait is gone.
    std::shared_ptr<State> state_;
};

} // namespace conrun

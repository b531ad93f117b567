// Where conrun's main thread sleeps between its passes: until a call is handed over to it (a line
// to print, the run's end, any wake-up of the main thread's queue), a signal it takes comes, its
// standard input has something, its standard output takes bytes again, or a deadline passes.
// Nothing happening costs nothing.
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
    };

    // Becomes the main thread's wake-up: make it before the run starts. Throws std::system_error
    // when the system gives none.
    MainWait();
    ~MainWait();
    MainWait(const MainWait&) = delete;
    MainWait& operator=(const MainWait&) = delete;

    // Main thread: returns once something of the watch happened, or at once when the main
    // thread was woken since the last wait.
    void Wait(const Watch& watch);

private:
    struct State;
    // Shared with the wake handler, which a self-freeing thread may call after the wait is gone.
    std::shared_ptr<State> state_;
};

} // namespace conrun

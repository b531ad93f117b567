// conrun's own standard input, handed on to the child after the --input texts in the pieces it
// arrives in, so that a prompt's answer without a line end is not held back; at its end the
// child's input is closed.
#pragma once

#include "runner/console_runner.h"

#include <memory>
#include <string>

namespace conrun {

// The system's side of the standard input (input_forwarder_linux.cpp,
// input_forwarder_windows.cpp): what it has ready, never waiting for more.
class StandardInput {
public:
    static constexpr std::size_t kReadBytes = 64 * 1024;
    enum class Ready { Nothing, Data, End };

    StandardInput();
    ~StandardInput();
    StandardInput(const StandardInput&) = delete;
    StandardInput& operator=(const StandardInput&) = delete;

    // True when standard input is the null device, so that there is never anything to hand on
    // (Linux; on Windows always false, and the child's input is a pipe).
    static bool IsNullDevice();

    // Data: up to kReadBytes bytes are in data.
    Ready Read(std::string& data);
    // False while Read would leave what is ready unread: a terminal conrun is in the background
    // of.
    bool MayRead() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

class InputForwarder {
public:
    // From now on a change of the runner's queue (an item taken) wakes the main thread.
    explicit InputForwarder(TConsoleRunner& runner);

    // Main thread, often: queues what standard input has ready, as long as the queue is short, so
    // that a child reading slowly does not make conrun hold all of a large input. True when it
    // queued something: input is flowing, and more is likely ready soon.
    bool Pump();
    // True while the queue is full and standard input still open: input waits for the child, and
    // the queue has room again as soon as the child has taken an item.
    bool Full() const;
    // True while standard input having something ready is what the next Pump waits for.
    bool WaitsForInput() const;

private:
    void End();

    TConsoleRunner& runner_;
    StandardInput input_;
    bool open_ = true;
};

} // namespace conrun

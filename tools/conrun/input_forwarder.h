// conrun's own standard input, handed on to the child after the --input texts, one line per queued
// item; at its end the child's input is closed.
#pragma once

#include "runner/console_runner.h"

#include <string>

namespace conrun {

class InputForwarder {
public:
    explicit InputForwarder(TConsoleRunner& runner);

    // Main thread, often: queues what standard input has ready, as long as the queue is short, so
    // that a child reading slowly does not make conrun hold all of a large input.
    void Pump();

private:
    // A terminal is read only while conrun is in its foreground, as a shell's background job
    // reading it would be stopped.
    bool MayRead() const;
    void Queue(std::string_view data);
    void End();

    TConsoleRunner& runner_;
    bool open_ = true;
    bool terminal_;
    // A line whose end has not arrived yet.
    std::string partial_;
};

} // namespace conrun

// conrun's standard output, written without ever blocking the main thread for good: the main
// thread also serves the run's hand-overs and watches for end requests, so a reader that stops
// reading must cost it a bounded wait, not its life. What the output does not take at once is
// held, up to a limit the caller keeps with WaitBelow.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace conrun {

// The system's side of the standard output (output_sink_posix.cpp, output_sink_windows.cpp).
class OutputPort {
public:
    OutputPort();
    ~OutputPort();
    OutputPort(const OutputPort&) = delete;
    OutputPort& operator=(const OutputPort&) = delete;

    // Waits up to timeout for the output to take bytes, then gives it what it takes of text
    // without waiting again; returns how many it took (0 also once writing has failed).
    std::size_t Take(std::string_view text, std::chrono::milliseconds timeout);
    // Bytes taken but not written yet.
    std::size_t InFlight() const;
    bool Failed() const;
    // The reader went away.
    bool Broken() const;
    // What went wrong, in the system's words.
    std::string Reason() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

class OutputSink {
public:
    // Holds text, written by a later Flush or once enough is held. Dropped once writing has
    // failed.
    void Write(std::string_view text);
    // Write of text and an LF.
    void WriteLine(std::string_view text);
    // Writes what the output takes now.
    void Flush();
    // Waits until no more than bytes are held, as long as giveUp() does not hold; false if it
    // gave up or writing failed.
    bool WaitBelow(std::size_t bytes, const std::function<bool()>& giveUp);

    std::size_t Held() const { return held_.size() - written_ + port_.InFlight(); }
    bool Failed() const { return port_.Failed(); }
    bool Broken() const { return port_.Broken(); }
    std::string Reason() const { return port_.Reason(); }

private:
    // Waits up to timeout for the output to take bytes, then writes what it takes.
    void WriteSome(std::chrono::milliseconds timeout);

    OutputPort port_;
    std::string held_;
    std::size_t written_ = 0;
};

} // namespace conrun

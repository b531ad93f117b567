// conrun's standard output, written without ever blocking the main thread for good: the main
// thread also serves the run's hand-overs and watches for signals, so a reader that stops reading
// must cost it a bounded wait, not its life. What the descriptor does not take at once is held, up
// to a limit the caller keeps with WaitBelow.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace conrun {

class OutputSink {
public:
    explicit OutputSink(int fd);

    // Holds text, written by a later Flush or once enough is held. Dropped once writing has
    // failed.
    void Write(std::string_view text);
    // Writes what the descriptor takes now.
    void Flush();
    // Waits until no more than bytes are held, as long as giveUp() does not hold; false if it
    // gave up or writing failed.
    bool WaitBelow(std::size_t bytes, const std::function<bool()>& giveUp);

    std::size_t Held() const { return held_.size() - written_; }
    // The reader went away (EPIPE).
    bool Broken() const;
    // Any other write error, as an errno; 0 while writing works.
    int Error() const { return error_; }

private:
    // One pass: waits up to timeout for the descriptor to take bytes, then writes what it takes.
    void WriteSome(std::chrono::milliseconds timeout);

    int fd_;
    // Pipes, sockets and terminals are written in pieces that a ready descriptor takes whole.
    bool inPieces_;
    std::string held_;
    std::size_t written_ = 0;
    int error_ = 0;
};

} // namespace conrun

#pragma once

#include "platform/winapi/posix/handle_table.h"

#include <cstddef>
#include <mutex>
#include <string>

namespace quorpel::winapi {

struct PeekResult {
    std::size_t copied = 0;
    std::size_t available = 0;
    bool writersGone = false;
};

// One end of a pipe. Linux pipes cannot be peeked, so a peek moves what is waiting into this
// end's own buffer, and reads serve that buffer first. Failing calls leave errno set.
class PipeEnd final : public HandleObject {
public:
    explicit PipeEnd(int fd) : fd_(fd) {}
    ~PipeEnd() override;

    int Fd() const { return fd_; }

    // Never blocks: while another thread is inside Read, it only counts what waits in the pipe.
    bool Peek(void* buffer, std::size_t size, PeekResult& result);

    // Returns at once with what is buffered or waiting; else blocks like read(). 0 bytes is EOF.
    bool Read(void* buffer, std::size_t size, std::size_t& got);

    // Writes everything, or on a non-blocking end what fits at once.
    bool Write(const void* data, std::size_t size, std::size_t& written);

    bool SetNonBlocking(bool nonBlocking);

    // Bytes an earlier peek took out of the pipe and no read has taken yet.
    bool HoldsPeeked();

private:
    bool TopUpBuffer();
    bool Waiting(std::size_t& bytes) const;
    std::size_t TakeFromBuffer(void* buffer, std::size_t size);

    const int fd_;
    std::mutex readMutex_;
    std::string buffer_;
};

} // namespace quorpel::winapi

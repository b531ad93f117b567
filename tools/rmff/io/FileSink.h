#pragma once

#include "rmff/io/Sink.h"

#include <vector>

namespace rmff {

// Buffered writer on a file descriptor that is not owned; failures throw OutputError.
class FileSink : public Sink {
public:
    static constexpr size_t kBufferSize = size_t{1} << 20;

    explicit FileSink(int fd) : fd_(fd) { buffer_.reserve(kBufferSize); }
    void Append(std::span<const uint8_t> bytes) override;
    void Overwrite(uint64_t offset, std::span<const uint8_t> bytes) override;
    void Flush() override;

private:
    void WriteAll(uint64_t offset, std::span<const uint8_t> bytes);

    int fd_;
    uint64_t flushed_ = 0;
    std::vector<uint8_t> buffer_;
};

} // namespace rmff

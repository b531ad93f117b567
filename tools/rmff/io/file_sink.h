#pragma once

#include "tools/rmff/io/sink.h"

#include <sys/uio.h>
#include <vector>

namespace rmff {

// Writer on a file descriptor that is not owned; failures throw OutputError. Appended pieces are
// gathered and written together: small ones are copied into a staging buffer, kept ones are
// written from where they are.
class FileSink : public Sink {
public:
    static constexpr size_t kStagingSize = size_t{64} << 10;
    static constexpr size_t kFlushBytes = size_t{1} << 20;
    static constexpr size_t kMaxPieces = 1024; // IOV_MAX on Linux

    explicit FileSink(int fd) : fd_(fd), staging_(kStagingSize) { pieces_.reserve(kMaxPieces); }
    void Append(std::span<const uint8_t> bytes) override;
    void AppendKept(std::span<const uint8_t> bytes) override;
    void Overwrite(uint64_t offset, std::span<const uint8_t> bytes) override;
    void Flush() override;

private:
    void AddPiece(const uint8_t* data, size_t size);
    void WriteAll(uint64_t offset, std::span<const uint8_t> bytes);

    int fd_;
    uint64_t flushed_ = 0;
    size_t pending_ = 0; // bytes in pieces_
    std::vector<uint8_t> staging_;
    size_t staged_ = 0;
    std::vector<iovec> pieces_;
};

} // namespace rmff

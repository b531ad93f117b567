#pragma once

#include "tools/rmff/io/source.h"

namespace rmff {

// Reads an already opened file descriptor with pread; the descriptor is not owned.
class FileSource : public ByteSource {
public:
    FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
    uint64_t Size() const override { return size_; }
    void ReadAt(uint64_t offset, std::span<uint8_t> into) override;

protected:
    int fd_;
    uint64_t size_;
};

} // namespace rmff

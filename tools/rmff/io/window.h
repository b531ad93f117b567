#pragma once

#include "tools/rmff/io/source.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace rmff {

// A large read buffer over a source so that walking packets costs one read per window.
class Window {
public:
    static constexpr size_t kDefaultCapacity = size_t{2} << 20;
    // A refill keeps this much before the asked offset, so that the packet walk's look ahead
    // (up to 48 KiB of packets, then two more headers of packets of up to 64 KiB) does not make
    // the packet being written read again.
    static constexpr size_t kKeptBehind = size_t{192} << 10;

    explicit Window(ByteSource& source, size_t capacity = kDefaultCapacity);

    uint64_t Size() const { return size_; }
    size_t Capacity() const { return buffer_.size(); }

    // Up to `n` bytes at `offset` (fewer at the end of the input). Valid until the next call
    // that refills the buffer. `n` must not exceed the capacity asked for at construction.
    std::span<const uint8_t> At(uint64_t offset, size_t n);

    // Called before a refill overwrites the buffer, for whoever still holds views into it.
    void BeforeRefill(std::function<void()> call) { beforeRefill_ = std::move(call); }

private:
    ByteSource& source_;
    uint64_t size_;
    std::vector<uint8_t> buffer_;
    uint64_t start_ = 0;
    size_t filled_ = 0;
    std::function<void()> beforeRefill_;
};

} // namespace rmff

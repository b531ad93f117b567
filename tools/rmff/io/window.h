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
    static constexpr size_t kDefaultCapacity = size_t{1} << 20;
    // A refill keeps this much before the asked offset, so that looking one packet ahead
    // (packets are at most 64 KiB) does not make the current one read again.
    static constexpr size_t kKeptBehind = size_t{64} << 10;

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

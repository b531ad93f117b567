#pragma once

#include "tools/rmff/io/source.h"
#include "tools/rmff/io/write_depth.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace rmff {

// A large view of a source so that walking packets costs one read (or one mapping) per window.
class Window {
public:
    static constexpr size_t kDefaultCapacity = size_t{1} << 20;
    // A refill keeps this much before the asked offset, so that the packet walk's look ahead
    // (up to 48 KiB of packets, then two more headers of packets of up to 64 KiB) does not make
    // the packet being written read again.
    static constexpr size_t kKeptBehind = size_t{192} << 10;

    explicit Window(ByteSource& source, size_t capacity = kDefaultCapacity);

    uint64_t Size() const { return size_; }
    ByteSource& Source() const { return source_; }
    size_t Capacity() const { return capacity_; }

    // Up to `n` bytes at `offset` (fewer at the end of the input). Valid until the window has
    // been refilled kWriteDepth + 1 times after it. `n` must not exceed the capacity asked for
    // at construction.
    // Asked many times for every packet: what the view holds is shown inline.
    std::span<const uint8_t> At(uint64_t offset, size_t n) {
        if (offset >= start_ && offset - start_ + n <= view_.size())
            return view_.subspan(static_cast<size_t>(offset - start_), n);
        return Refill(offset, n);
    }

    // Called before each refill, for whoever still holds views into the window.
    void BeforeRefill(std::function<void()> call) { beforeRefill_ = std::move(call); }

    // Throws InputError when the source may have shown other bytes than the file's.
    void Verify() { source_.Verify(); }

private:
    std::span<const uint8_t> Refill(uint64_t offset, size_t n);

    ByteSource& source_;
    uint64_t size_;
    size_t capacity_;
    // Only for a source that cannot be viewed in place; they take turns, as views do.
    std::array<std::vector<uint8_t>, kWriteDepth + 1> buffers_;
    size_t filling_ = 0;
    uint64_t start_ = 0;
    std::span<const uint8_t> view_;
    std::function<void()> beforeRefill_;
};

} // namespace rmff

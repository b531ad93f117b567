#include "tools/rmff/io/window.h"

#include <algorithm>

namespace rmff {

// Never larger than the input: small inputs (and fuzzing) need no large buffer.
Window::Window(ByteSource& source, size_t capacity)
    : source_(source), size_(source.Size()),
      buffer_(static_cast<size_t>(std::min<uint64_t>(capacity, source.Size()))) {}

std::span<const uint8_t> Window::At(uint64_t offset, size_t n) {
    if (offset >= size_) return {};
    n = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
    if (offset < start_ || offset + n > start_ + filled_) {
        if (beforeRefill_) beforeRefill_();
        uint64_t behind = std::min<uint64_t>({offset, kKeptBehind, buffer_.size() - n});
        start_ = offset - behind;
        filled_ = static_cast<size_t>(std::min<uint64_t>(buffer_.size(), size_ - start_));
        source_.ReadAt(start_, std::span(buffer_.data(), filled_));
    }
    return std::span<const uint8_t>(buffer_.data() + (offset - start_), n);
}

} // namespace rmff

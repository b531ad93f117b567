#include "tools/rmff/io/window.h"

#include <algorithm>

namespace rmff {

// Never larger than the input: small inputs (and fuzzing) need no large buffer.
Window::Window(ByteSource& source, size_t capacity)
    : source_(source), size_(source.Size()),
      capacity_(static_cast<size_t>(std::min<uint64_t>(capacity, source.Size()))) {}

std::span<const uint8_t> Window::Refill(uint64_t offset, size_t n) {
    if (offset >= size_) return {};
    n = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
    if (offset < start_ || offset + n > start_ + view_.size()) {
        if (beforeRefill_) beforeRefill_();
        uint64_t behind = std::min<uint64_t>({offset, kKeptBehind, capacity_ - n});
        start_ = offset - behind;
        auto length = static_cast<size_t>(std::min<uint64_t>(capacity_, size_ - start_));
        view_ = source_.View(start_, length);
        if (view_.empty()) {
            // A new buffer each time: a view kept past its refills then reads freed memory,
            // which the sanitizers see, not another window's bytes.
            std::vector<uint8_t>& buffer = buffers_[filling_];
            filling_ = (filling_ + 1) % buffers_.size();
            buffer = std::vector<uint8_t>(capacity_);
            source_.ReadAt(start_, std::span(buffer.data(), length));
            view_ = std::span<const uint8_t>(buffer.data(), length);
        }
    }
    return view_.subspan(static_cast<size_t>(offset - start_), n);
}

} // namespace rmff

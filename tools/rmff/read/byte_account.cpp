/*
 * Counts input bytes by share behind a frontier, settled_, where each advance adds the same amount
 * to one share, so the total is the distance from the start.
 */
#include "tools/rmff/read/byte_account.h"

#include <algorithm>
#include <numeric>

namespace rmff {

void ByteAccount::AddOutOfTurn(uint64_t offset, uint64_t size, Share share) {
    if (size == 0) return;
    // In order, with nothing waiting before it: counted at once (the common case, a packet
    // after the one before).
    if (offset <= settled_ && (pending_.empty() || pending_.begin()->first >= offset + size)) {
        // Stays empty, as an offset not past settled_ leaves no gap.
        std::vector<ByteRange> none;
        Count(offset, size, share, none);
        return;
    }
    // Waiting ranges with equal offsets keep the order they were added in, so the first claims the
    // shared bytes.
    pending_.emplace(offset, std::pair{size, share});
}

std::vector<ByteRange> ByteAccount::Settle(uint64_t upTo) {
    std::vector<ByteRange> unclaimed;
    while (!pending_.empty() && pending_.begin()->first < upTo) {
        auto [offset, range] = *pending_.begin();
        pending_.erase(pending_.begin());
        Count(offset, range.first, range.second, unclaimed);
    }
    // A range that starts before upTo may run past it, leaving settled_ already beyond.
    if (settled_ < upTo) {
        unclaimed.push_back({settled_, upTo - settled_, false});
        bytes_[static_cast<size_t>(Share::Dropped)] += upTo - settled_;
        settled_ = upTo;
    }
    return unclaimed;
}

void ByteAccount::Count(uint64_t offset, uint64_t size, Share share,
                        std::vector<ByteRange>& unclaimed) {
    if (offset > settled_) {
        unclaimed.push_back({settled_, offset - settled_, false});
        bytes_[static_cast<size_t>(Share::Dropped)] += offset - settled_;
        settled_ = offset;
    }
    uint64_t end = offset + size;
    if (end <= settled_) return;
    // With settled_ at 100, a range of 50 bytes at 80 ends at 130 and adds 30.
    bytes_[static_cast<size_t>(share)] += end - settled_;
    settled_ = end;
}

// Leaves out ranges still waiting in pending_.
uint64_t ByteAccount::Total() const {
    return std::accumulate(bytes_.begin(), bytes_.end(), uint64_t{0});
}

} // namespace rmff

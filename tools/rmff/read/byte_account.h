#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace rmff {

struct ByteRange {
    uint64_t offset = 0;
    uint64_t size = 0;
    bool zeros = false; // every byte of the range is zero
};

// What became of a byte of the input.
enum class Share {
    Kept,    // in a packet or object written as it is (or rebuilt: the index, DATA headers)
    Mended,  // in a packet or object written with a field set right
    Copy,    // in a second copy of data kept, left out
    Foreign, // another file's, left out
    Dropped, // lost: damage, a cut-off end, a lost stream
};
inline constexpr size_t kShareCount = 5;

// Where every byte of a range of the input went: the walk's result as a partition. Ranges may be
// added out of order (as far as the walk looks ahead) and may overlap (a byte counts once, for
// the range that starts first). Bytes that no range claims are a loss that nothing named:
// Settle hands them back to be named, and counts them as dropped.
class ByteAccount {
public:
    explicit ByteAccount(uint64_t start = 0) : settled_(start) {}

    void Add(uint64_t offset, uint64_t size, Share share) {
        // Right after the bytes counted, nothing waiting: a packet after the one before, counted
        // inline.
        if (offset == settled_ && size != 0 && pending_.empty()) {
            bytes_[static_cast<size_t>(share)] += size;
            settled_ += size;
            return;
        }
        AddOutOfTurn(offset, size, share);
    }
    // Every range that starts before `upTo` has been added: counts them, and returns the bytes
    // before `upTo` that none of them claims.
    std::vector<ByteRange> Settle(uint64_t upTo);
    // Settle(upTo) would count nothing and find nothing unclaimed.
    bool SettledTo(uint64_t upTo) const {
        return settled_ >= upTo && (pending_.empty() || pending_.begin()->first >= upTo);
    }

    uint64_t Bytes(Share share) const { return bytes_[static_cast<size_t>(share)]; }
    uint64_t Total() const;

private:
    void AddOutOfTurn(uint64_t offset, uint64_t size, Share share);
    void Count(uint64_t offset, uint64_t size, Share share, std::vector<ByteRange>& unclaimed);

    uint64_t settled_;
    std::multimap<uint64_t, std::pair<uint64_t, Share>> pending_; // offset -> size, share
    std::array<uint64_t, kShareCount> bytes_{};
};

} // namespace rmff

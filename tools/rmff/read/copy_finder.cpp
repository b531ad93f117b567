#include "tools/rmff/read/copy_finder.h"

#include "tools/rmff/format/big_endian.h"

#include <algorithm>
#include <span>

namespace rmff {
namespace {

// Recently kept packets remembered to find exact copies: buckets of kWays.
constexpr size_t kSeenBuckets = 8192;
constexpr size_t kWays = 4;
// Packets of data from later in the file kept where it was written over (a 32 KiB block of
// packets of 12 bytes fits), remembered until their originals come.
constexpr size_t kDisplacedBuckets = 1024;
// Bytes after the header that a packet must share with a kept one to be taken for the front of
// its copy, or half its payload where that is less. Fewer are no proof: frames of one stream
// often start alike (14.4 audio of a steady tone shares its first six).
constexpr size_t kCopyPrefix = 16;
// Read ahead through a copy's originals as the copy is walked: larger than any packet.
constexpr size_t kFarBackBytes = size_t{128} << 10;
// Runs of kept packets remembered: a run ends only at damage or data left out.
constexpr size_t kKeptRuns = 4096;

uint64_t Mix(uint64_t key) {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    return key;
}

// Bytes after the header that go into the key: packets of one stream, time and length (the
// packets of an interleaved audio block) are told apart by them.
constexpr size_t kTagFrom = 13;
constexpr size_t kTagBytes = 8;

} // namespace

CopyFinder::CopyFinder(Window& window, const StreamTable& streams)
    : window_(window), streams_(streams), seen_(kSeenBuckets * kWays),
      displaced_(kDisplacedBuckets * kWays), seenNext_(kSeenBuckets, 0),
      displacedNext_(kDisplacedBuckets, 0), source_(window.Source()) {}

uint64_t CopyFinder::Key(uint64_t offset, uint16_t stream, uint32_t timestamp, uint16_t length) {
    uint64_t tag = 0;
    if (length > kTagFrom) {
        auto b = window_.At(offset + kTagFrom, std::min<size_t>(kTagBytes, length - kTagFrom));
        if (b.size() == kTagBytes) {
            tag = uint64_t{GetU32(b.data())} << 32 | GetU32(b.data() + 4);
        } else {
            for (uint8_t x : b)
                tag = tag << 8 | x;
        }
    }
    return (uint64_t{stream} << 48 | uint64_t{timestamp} << 16 | length) ^ Mix(tag + 1);
}

std::optional<uint64_t> CopyFinder::AmongKept(const PacketCandidate& c, bool inSequence) {
    AddDeferred();
    uint64_t key = Key(c.offset, c.stream, c.timestamp, c.length);
    const StreamState* s = c.streamOk ? streams_.Find(c.stream) : nullptr;
    bool displaced = s && AtDisplacedTime(*s, c.timestamp);
    size_t bucket = Mix(key) & (kSeenBuckets - 1);
    size_t displacedBucket = Mix(key) & (kDisplacedBuckets - 1);
    for (size_t w = 0; w < (displaced ? 2 : 1) * kWays; ++w) {
        const Seen& e =
            w < kWays ? seen_[bucket * kWays + w] : displaced_[displacedBucket * kWays + w - kWays];
        if (e.offset == UINT64_MAX || e.key != key || e.offset == c.offset) continue;
        if (inSequence && e.readOfMended) continue;
        // A mended packet is compared as written: its mended header, its payload as read.
        const MendedHeader* mended = e.mended ? &mendedHeaders_[e.mended - 1] : nullptr;
        size_t from = mended ? mended->size : 0;
        auto a = window_.At(e.offset + from, c.length - from);
        compare_.assign(a.begin(), a.end());
        std::span<const uint8_t> b = window_.At(c.offset, c.length);
        if (c.readLength != 0 && b.size() >= kPacketHeaderV0) {
            // A mended length is compared as mended.
            own_.assign(b.begin(), b.end());
            PutU16(&own_[2], c.length);
            b = own_;
        }
        if (b.size() < from ||
            (mended && !std::equal(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(from),
                                   mended->bytes.begin())))
            continue;
        if (std::equal(b.begin() + from, b.end(), compare_.begin(), compare_.end())) {
            if (e.offset < c.offset) copyDistance_ = c.offset - e.offset;
            return e.offset;
        }
    }
    return std::nullopt;
}

std::optional<uint64_t> CopyFinder::AlongLastCopy(const PacketCandidate& c) {
    if (copyDistance_ == 0 || c.offset < copyDistance_ || c.readLength != 0) return std::nullopt;
    uint64_t original = c.offset - copyDistance_;
    if (!KeptAt(original, c.length)) return std::nullopt;
    auto a = FarBack(original, c.length);
    auto b = window_.At(c.offset, c.length);
    if (b.size() != c.length || !std::equal(b.begin(), b.end(), a.begin(), a.end())) {
        // The copy has ended here (or is damaged): the next one found says where it goes on.
        copyDistance_ = 0;
        return std::nullopt;
    }
    return original;
}

bool CopyFinder::KeptAt(uint64_t offset, uint64_t length) const {
    auto after = std::upper_bound(keptRuns_.begin(), keptRuns_.end(), offset,
                                  [](uint64_t at, const auto& run) { return at < run.first; });
    return after != keptRuns_.begin() && offset + length <= std::prev(after)->second;
}

std::span<const uint8_t> CopyFinder::FarBack(uint64_t offset, size_t n) {
    if (offset < farBackStart_ || offset + n > farBackStart_ + farBack_.size()) {
        farBackStart_ = offset;
        farBack_.resize(static_cast<size_t>(
            std::min<uint64_t>(kFarBackBytes, source_.Size() - std::min(offset, source_.Size()))));
        source_.ReadAt(offset, farBack_);
    }
    return std::span<const uint8_t>(farBack_).subspan(
        static_cast<size_t>(offset - farBackStart_),
        static_cast<size_t>(std::min<uint64_t>(n, farBackStart_ + farBack_.size() - offset)));
}

std::optional<uint64_t> CopyFinder::DamagedCopyOf(const PacketCandidate& c,
                                                  const CandidateQueue& ahead) {
    AddDeferred();
    uint64_t key = Key(c.offset, c.stream, c.timestamp, c.length);
    size_t bucket = Mix(key) & (kSeenBuckets - 1);
    size_t header = PacketHeaderSize(c.version);
    size_t payload = c.length > header ? c.length - header : 0;
    size_t prefix = std::min<size_t>(c.length, header + std::min(kCopyPrefix, (payload + 1) / 2));
    auto samePrefix = [&](uint64_t other) {
        auto a = window_.At(other, prefix);
        compare_.assign(a.begin(), a.end());
        auto b = window_.At(c.offset, prefix);
        return std::equal(b.begin(), b.end(), compare_.begin(), compare_.end());
    };
    for (size_t w = 0; w < kWays; ++w) {
        const Seen& e = seen_[bucket * kWays + w];
        if (e.offset != UINT64_MAX && e.key == key && e.offset != c.offset && samePrefix(e.offset))
            return e.offset;
    }
    // One ahead that is the same to the last byte is a copy of this one, left out in its turn.
    for (const PacketCandidate& other : ahead) {
        if (other.stream != c.stream || other.timestamp != c.timestamp ||
            other.length != c.length || !samePrefix(other.offset))
            continue;
        auto a = window_.At(other.offset, c.length);
        compare_.assign(a.begin(), a.end());
        auto b = window_.At(c.offset, c.length);
        if (!std::equal(b.begin(), b.end(), compare_.begin(), compare_.end())) return other.offset;
    }
    return std::nullopt;
}

std::optional<uint64_t> CopyFinder::SameAhead(const PacketCandidate& c,
                                              const CandidateQueue& ahead) {
    for (const PacketCandidate& other : ahead) {
        if (other.stream != c.stream || other.timestamp != c.timestamp || other.length != c.length)
            continue;
        auto a = window_.At(other.offset, c.length);
        compare_.assign(a.begin(), a.end());
        auto b = window_.At(c.offset, c.length);
        if (std::equal(b.begin(), b.end(), compare_.begin(), compare_.end())) return other.offset;
    }
    return std::nullopt;
}

void CopyFinder::Remember(const PacketCandidate& c, const PacketInfo& kept, bool displaced) {
    // A mended packet is not what the bytes there say: no copy of them is its copy.
    if (!displaced && !kept.mended) {
        if (!keptRuns_.empty() && keptRuns_.back().second == c.offset) {
            keptRuns_.back().second = c.offset + c.length;
        } else {
            keptRuns_.emplace_back(c.offset, c.offset + c.length);
            if (keptRuns_.size() > kKeptRuns) keptRuns_.pop_front();
        }
    }
    Record(Key(c.offset, c.stream, c.timestamp, c.length), c.offset, 0, kept.mended, displaced);
    if (kept.mended) {
        // Mended headers are few: a small ring holds them.
        auto slot = static_cast<uint16_t>(1 + nextMended_ % mendedHeaders_.size());
        mendedHeaders_[slot - 1] = {kept.header,
                                    static_cast<uint8_t>(PacketHeaderSize(kept.version))};
        ++nextMended_;
        Record(Key(c.offset, kept.stream, kept.timestamp, c.length), c.offset, slot, false,
               displaced);
    }
}

void CopyFinder::Record(uint64_t key, uint64_t offset, uint16_t mended, bool readOfMended,
                        bool displaced) {
    if (displaced)
        Add(key, offset, mended, readOfMended, true);
    else
        Defer(key, offset, mended, readOfMended);
}

void CopyFinder::Defer(uint64_t key, uint64_t offset, uint16_t mended, bool readOfMended) {
    Deferred& d = deferred_[deferredCount_++];
    d.key = key;
    d.offset = offset;
    d.mended = mended;
    d.readOfMended = readOfMended;
    if (deferredCount_ == deferred_.size()) AddDeferred();
}

void CopyFinder::AddDeferred() {
    for (size_t i = 0; i < deferredCount_; ++i) {
        size_t bucket = Mix(deferred_[i].key) & (kSeenBuckets - 1);
        __builtin_prefetch(&seenNext_[bucket], 1);
        __builtin_prefetch(&seen_[bucket * kWays], 1);
        __builtin_prefetch(&seen_[bucket * kWays + kWays - 1], 1);
    }
    for (size_t i = 0; i < deferredCount_; ++i) {
        const Deferred& d = deferred_[i];
        Add(d.key, d.offset, d.mended, d.readOfMended, false);
    }
    deferredCount_ = 0;
}

// Field by field in its place: one assembled first and copied whole waits for its stores, at
// every packet kept.
void CopyFinder::Add(uint64_t key, uint64_t offset, uint16_t mended, bool readOfMended,
                     bool displaced) {
    size_t bucket = Mix(key) & ((displaced ? kDisplacedBuckets : kSeenBuckets) - 1);
    std::vector<uint8_t>& next = displaced ? displacedNext_ : seenNext_;
    Seen& e = (displaced ? displaced_ : seen_)[bucket * kWays + next[bucket]++ % kWays];
    e.key = key;
    e.offset = offset;
    e.mended = mended;
    e.readOfMended = readOfMended;
}

} // namespace rmff

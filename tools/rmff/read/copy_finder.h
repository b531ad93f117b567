#pragma once

#include "tools/rmff/io/window.h"
#include "tools/rmff/read/candidate_queue.h"
#include "tools/rmff/read/packet_candidate.h"
#include "tools/rmff/read/packet_info.h"
#include "tools/rmff/read/stream_timing.h"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace rmff {

// Finds packets that copy one already kept (a range written twice, a restarted download), by
// stream, time and bytes, among the recently kept. Memory is fixed whatever the input.
class CopyFinder {
public:
    CopyFinder(Window& window, const StreamTable& streams);

    // The offset of a kept packet this one equals byte for byte (a mended packet compared as
    // written, and as read unless this one is `inSequence`: in its stream's sequence as read;
    // this one's mended length as mended).
    std::optional<uint64_t> DuplicateOf(const PacketCandidate& c, bool inSequence = false) {
        if (!MayCopyKept(c)) return std::nullopt;
        if (auto original = AmongKept(c, inSequence)) return original;
        return AlongLastCopy(c);
    }
    // False where DuplicateOf is sure to find nothing: a packet later than any kept of its
    // stream copies none of them. The common answer, asked several times for every packet, and
    // without an optional (whose return costs a stall).
    bool MayCopyKept(const PacketCandidate& c) const {
        const StreamState* s = c.streamOk ? streams_.Find(c.stream) : nullptr;
        return !s || MayCopy(*s, c.timestamp);
    }
    // For a packet that damage follows: the offset of a kept packet, or of one `ahead`, whose
    // header and first bytes it shares: it is the front of a copy run on into other data.
    std::optional<uint64_t> DamagedCopyOf(const PacketCandidate& c, const CandidateQueue& ahead);
    // The offset of a packet `ahead` that this one equals byte for byte: this one is a copy of
    // it out of place (a splice).
    std::optional<uint64_t> SameAhead(const PacketCandidate& c, const CandidateQueue& ahead);
    // A packet kept, as read and, when mended, as written. One `displaced` (data from later in
    // the file) is held apart, where the packets kept before its original comes do not push it
    // out.
    void Remember(const PacketCandidate& c, const PacketInfo& kept, bool displaced = false);

private:
    std::optional<uint64_t> AmongKept(const PacketCandidate& c, bool inSequence);
    // A copy runs on as far back as the last one found: a packet equal byte for byte to the one
    // as far back is a copy of it, where the records of a copy from far back are long gone.
    std::optional<uint64_t> AlongLastCopy(const PacketCandidate& c);
    uint64_t Key(uint64_t offset, uint16_t stream, uint32_t timestamp, uint16_t length);
    void Add(uint64_t key, uint64_t offset, uint16_t mended, bool readOfMended, bool displaced);
    // A record of the file's own run goes in with the next few; one of displaced data at once.
    void Record(uint64_t key, uint64_t offset, uint16_t mended, bool readOfMended, bool displaced);
    void Defer(uint64_t key, uint64_t offset, uint16_t mended, bool readOfMended);
    void AddDeferred();

    struct Seen {
        uint64_t key = 0;
        uint64_t offset = UINT64_MAX;
        uint16_t mended = 0;       // 1 + its slot in mendedHeaders_: compared as mended
        bool readOfMended = false; // a mended packet, as read
    };
    struct MendedHeader {
        std::array<uint8_t, 13> bytes{};
        uint8_t size = 0;
    };

    Window& window_;
    const StreamTable& streams_;
    std::array<MendedHeader, 256> mendedHeaders_{};
    uint32_t nextMended_ = 0;
    std::vector<Seen> seen_, displaced_; // displaced_: the packets of data from later on
    std::vector<uint8_t> seenNext_, displacedNext_;
    // Records not in their buckets yet: added a few at a time, in order, before any look, their
    // places fetched together, where one at a time each waited for its own.
    struct Deferred {
        uint64_t key;
        uint64_t offset;
        uint16_t mended;
        bool readOfMended;
    };
    std::array<Deferred, 32> deferred_{};
    size_t deferredCount_ = 0;
    uint64_t copyDistance_ = 0; // how far back the last copy found lies, 0 before one
    // The runs of the file's own packets kept as read one after the other, the latest few
    // thousand: an original as far back is taken only where it was kept so (not mended, not
    // left out by some rule).
    bool KeptAt(uint64_t offset, uint64_t length) const;
    std::deque<std::pair<uint64_t, uint64_t>> keptRuns_;
    // Where that copy's originals lie, read ahead from the source: far behind the walk's window,
    // a read through it would refill it under the views the writer still holds.
    std::span<const uint8_t> FarBack(uint64_t offset, size_t n);
    ByteSource& source_;
    std::vector<uint8_t> farBack_;
    uint64_t farBackStart_ = 0;
    std::vector<uint8_t> compare_;
    std::vector<uint8_t> own_; // a packet whose length is mended, as mended
};

} // namespace rmff

#pragma once

#include "tools/rmff/io/window.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rmff {

inline size_t PacketHeaderSize(uint16_t version) {
    return version == 0 ? 12 : 13;
}

struct PacketInfo {
    uint64_t offset = 0;
    uint16_t version = 0;
    uint16_t length = 0; // header and payload
    uint16_t stream = 0;
    uint32_t timestamp = 0;
    bool keyframe = false;
    // A damaged header field was mended: `header` holds the header to write instead of the
    // input's (the payload is the input's, after PacketHeaderSize(version) bytes).
    bool mended = false;
    std::array<uint8_t, 13> header{};
};

inline uint32_t PayloadSize(const PacketInfo& p) {
    return p.length - static_cast<uint32_t>(PacketHeaderSize(p.version));
}

struct ByteRange {
    uint64_t offset = 0;
    uint64_t size = 0;
    bool zeros = false; // every byte of the range is zero
};

// One thing the walk left out or mended, for the report.
struct WalkEvent {
    enum class Kind {
        Range,        // bytes that hold no usable packet
        Packet,       // a packet dropped for what its header says (reason given)
        Mended,       // a packet kept with damaged header fields mended (reason given)
        HeaderRange,  // header bytes left out (reason given)
        HeaderMended, // a header object or field mended (reason given)
    };
    Kind kind = Kind::Range;
    uint64_t offset = 0;
    uint64_t size = 0;
    bool zeros = false;
    std::string reason;
};

enum class DataEnd { EndOfFile, Index, Metadata };

struct WalkSummary {
    static constexpr size_t kMaxListed = 1000;

    DataEnd end = DataEnd::EndOfFile;
    uint64_t endOffset = 0;
    uint64_t zeroTail = 0;              // zero-filled bytes at the end of the file
    std::optional<ByteRange> cutPacket; // the last packet, cut off by the end of the file
    std::vector<WalkEvent> events;      // the first kMaxListed, in file order
    uint64_t droppedRanges = 0;         // ranges and packets left out, listed or not
    uint64_t droppedBytes = 0;
    uint64_t duplicates = 0; // packets left out as exact copies of one already kept
    uint64_t mended = 0;
    uint64_t unlistedDrops = 0; // past kMaxListed
    uint64_t unlistedDroppedBytes = 0;
    uint64_t unlistedMends = 0;
    uint32_t dataChunks = 1;
    uint64_t announced = 0; // packets the DATA headers passed say they hold
    uint64_t found = 0;     // packet headers found, kept or not
};

// Walks the packets of every DATA object and keeps what the damage left whole.
//
// A packet is taken when its header is plausible and its length leads to something that parses
// (another header, a DATA, INDX or metadata object whose content checks out, or the end of the
// data); when it leads to damage, the packet is still kept unless the damage shows that its own
// length is wrong. After damage the walk re-synchronises on a chain of plausible headers.
// Headers are then checked against their stream's own sequence, with a look ahead at the next
// packets of every stream: a version, stream number, flags, group or timestamp that damage
// changed is mended where the neighbours prove the value, else the packet is dropped. Exact
// copies of a packet already kept (stream, time and bytes) are dropped. Everything left out or
// mended is listed in the summary. Memory stays bounded whatever the input.
class PacketWalker {
public:
    // Walks from `dataStart`, normally just after the first DATA header; `streams` are the
    // numbers of the streams that carry packets.
    PacketWalker(Window& window, uint64_t dataStart, std::span<const uint16_t> streams);

    // The next packet to write, or nullptr once the data has ended.
    const PacketInfo* Next();
    // Header and payload of the packet Next() returned, as in the input; valid until the next
    // call.
    std::span<const uint8_t> Bytes();

    // Where the data can end at the latest (the file less its zero-filled tail).
    uint64_t Limit() const { return zeroStart_; }
    const WalkSummary& Summary() const { return summary_; }

private:
    enum class Fit { Good, PastEnd, Bad };

    // A packet header as read, with what is wrong with it.
    struct Candidate {
        uint64_t offset = 0;
        uint16_t version = 0;
        uint16_t length = 0;
        uint16_t stream = 0;
        uint32_t timestamp = 0;
        uint8_t byte10 = 0, byte11 = 0, byte12 = 0;
        bool versionOk = false, lengthOk = false, streamOk = false, flagsOk = false;
        bool damageFollows = false; // its length leads to damage
        int8_t copy = -1;           // 1: found to be a copy of a packet kept
        Fit fit = Fit::Bad;
        int BadFields() const { return !versionOk + !streamOk + !flagsOk; }
        bool Strict() const { return lengthOk && BadFields() == 0; }
    };

    struct StreamState {
        bool seen = false;
        uint32_t lastTs = 0;
        uint32_t maxTs = 0; // of the packets kept, as read and as mended
        uint16_t version = 0;
        bool groupsZero = true;
        std::array<uint16_t, 16> lengths{}; // of the last packets
        bool constant = false;              // they have one or two lengths: `sizes`
        std::array<uint16_t, 2> sizes{};
        uint32_t typicalStep = 0;
        uint32_t packets = 0;
        uint32_t maxBack = 0;
        bool backSeen = false;
        std::array<uint32_t, 8> steps{}; // last forward steps between timestamps
        uint32_t stepCount = 0;
        uint32_t ahead = 0; // candidates of this stream in the look-ahead queue
    };

    // Segmenting: finds packet boundaries.
    Candidate Parse(uint64_t pos);
    bool Fits(uint64_t pos, uint64_t length) const;
    bool Segment();
    bool Links(uint64_t pos, int depth = 2);
    bool Near(const Candidate& c) const;
    bool EndsAt(uint64_t pos, bool deep);
    bool DataObjectAt(uint64_t pos);
    bool IndexObjectAt(uint64_t pos);
    bool TailObjectAt(uint64_t pos);
    bool ChainAt(uint64_t pos);
    bool ResumesAt(uint64_t pos);
    bool ResyncPlausible(const Candidate& c, std::optional<uint32_t> previous);
    std::optional<uint64_t> Resync(uint64_t from);
    bool LengthDamaged(const Candidate& c, uint64_t resume);
    bool AllZero(uint64_t from, uint64_t to);
    void Push(const Candidate& c);
    void Drop(uint64_t from, uint64_t to, std::string reason = {});
    void FlushDropped();
    void FinishSegments(DataEnd end);

    // Checking: headers against their stream's sequence.
    void FillLookAhead();
    bool Decide(Candidate c);
    struct Ahead {
        std::optional<uint32_t> low, high;
    };
    Ahead AheadOf(uint16_t stream) const;
    std::optional<uint32_t> NextTimestamp(uint16_t stream) const;
    const Candidate* NextOf(uint16_t stream) const;
    uint32_t Margin(const StreamState& s) const;
    uint32_t TypicalStep(const StreamState& s) const;
    bool Constant(const StreamState& s) const;
    bool Sized(const StreamState& s, uint16_t length) const;
    void Learn(StreamState& s);
    bool OutOfSequence(uint32_t ts, const StreamState& s, const Ahead& ahead) const;
    std::optional<uint32_t> MendTimestamp(uint32_t ts, const StreamState& s,
                                          const Ahead& ahead) const;
    bool FillsGap(const Candidate& c, uint16_t stream, bool knownStream) const;
    std::optional<uint64_t> DuplicateOf(const Candidate& c);
    std::optional<uint64_t> DamagedCopyOf(const Candidate& c);
    void Remember(const Candidate& c, const PacketInfo& kept);
    void Accept(const Candidate& c, uint16_t stream, uint16_t version, uint32_t ts, uint8_t group,
                uint8_t flags, const std::string& mends);
    void DropPacket(const Candidate& c, const std::string& reason);
    void Record(WalkEvent event);
    StreamState* State(uint16_t stream);
    const StreamState* State(uint16_t stream) const;

    Window& window_;
    uint64_t fileEnd_;
    uint64_t zeroStart_;
    std::bitset<65536> streams_;
    std::vector<uint16_t> streamList_;
    std::vector<StreamState> states_; // in the order of streamList_
    uint64_t pos_;
    bool confirmed_ = true; // pos_ was reached by a trusted length or a re-synchronisation
    bool segmentsDone_ = false;
    uint32_t lastAnnounced_ = 0;
    std::optional<uint64_t> resyncFrom_, resyncAt_; // the last re-synchronisation, reused
    std::optional<WalkEvent> pendingDrop_;
    std::deque<Candidate> queue_;
    PacketInfo current_;
    bool done_ = false;
    WalkSummary summary_;
    // Recently kept packets by stream, time and length, to find exact copies.
    struct Seen {
        uint64_t key = 0;
        uint64_t offset = UINT64_MAX;
        uint16_t mended = 0; // 1 + its slot in mendedHeaders_: compared as mended
    };
    struct MendedHeader {
        std::array<uint8_t, 13> bytes{};
        uint8_t size = 0;
    };
    std::array<MendedHeader, 256> mendedHeaders_{};
    uint32_t nextMended_ = 0;
    std::vector<Seen> seen_;
    std::vector<uint8_t> seenNext_;
    std::vector<uint8_t> compare_;
};

} // namespace rmff

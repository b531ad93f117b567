#pragma once

#include "tools/rmff/read/payload_marks.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace rmff {

// Timestamps may step back (B-frames, interleaved audio) but not by more than this between the
// packets of a chain. Forward jumps are not limited: packets that follow a long hole become
// neighbours once repaired, and a repaired file must read back the same.
inline constexpr int64_t kMaxBackStepMs = 10'000;

// What the walk has learnt of one stream from the packets it kept.
struct StreamState {
    bool seen = false;
    uint32_t firstTs = 0;
    uint32_t lastTs = 0;
    uint32_t maxTs = 0; // of the packets kept, as read and as mended
    // The times of the packets kept that data from later in the file put here, which do not
    // move its time (low > high while there are none): their originals later are copies.
    uint32_t displacedLow = UINT32_MAX, displacedHigh = 0;
    uint16_t version = 0;
    bool groupsZero = true;
    std::array<uint16_t, 16> lengths{}; // of the last packets
    bool constant = false;              // they have one or two lengths: `sizes`
    std::array<uint16_t, 2> sizes{};
    uint32_t typicalStep = 0;
    uint32_t packets = 0;
    uint32_t maxBack = 0;
    bool backSeen = false;
    bool repeatSeen = false; // two packets in a row had one time (frames of several packets)
    std::array<uint32_t, 8> steps{}; // last forward steps between timestamps
    uint32_t stepCount = 0;
    uint32_t ahead = 0; // candidates of this stream in the look-ahead queue
    // The first and last of them by their number in the walk's order (while `ahead` > 0).
    uint64_t firstAhead = 0, lastAhead = 0;
    uint32_t notLaterAhead = 0; // of them, how many the next of the stream does not pass in time
    bool lost = false;          // its stream header is lost: its packets are left out
    // Where its first and last packets kept lie in the file: its time against its place.
    uint64_t firstOffset = 0, lastOffset = 0;
    PayloadMarks marks;
    uint32_t headerDuration = 0; // what the headers give it, in ms; 0: not known
    // Its time before its last far jump ahead, while packets back in the time it skipped may
    // still show the jump was data from later in the file.
    std::optional<uint32_t> jumpedFrom;
};

// The lowest and highest of the next timestamps of a stream ahead.
struct Ahead {
    std::optional<uint32_t> low, high;
};

// Records a packet kept: `ts` as written, `readTs` as read.
void Observe(StreamState& s, uint32_t ts, uint32_t readTs, uint16_t version, uint8_t group,
             uint16_t length);

// The stream has a constant size and `length` is one of its sizes.
bool Sized(const StreamState& s, uint16_t length);

// `length` is the stream's one packet size: one of its constant sizes, or, before that is
// learnt, the length of each of its first packets (at least a few).
bool OfOneSize(const StreamState& s, uint16_t length);

// The stream has a constant size and `length` is within a few bytes of one of its sizes.
bool SizedAbout(const StreamState& s, uint16_t length);

// A packet of time `ts` belongs between the last one kept and the next one, `next`: in a gap of
// at least one and a half steps between them, or at the time of either in a stream whose
// packets share times.
bool FitsBetween(uint32_t ts, const StreamState& s, uint32_t next);

// Among the times of the packets kept that data from later in the file put here.
inline bool AtDisplacedTime(const StreamState& s, uint32_t ts) {
    return s.displacedLow <= ts && ts <= s.displacedHigh;
}

// A packet of time `ts` may copy one kept: not later than every one kept as its stream's, or at
// the time of one kept where data from later in the file was.
inline bool MayCopy(const StreamState& s, uint32_t ts) {
    return s.seen && (ts <= s.maxTs || AtDisplacedTime(s, ts));
}

// Records where the packet just observed lies.
void Place(StreamState& s, uint64_t offset);

// A time far from what the stream's pace (its time per byte of the file, from its first packet
// kept to its last) puts at `offset` past its last packet: not its place in the file. False
// while the stream has shown too little of its pace.
bool FarFromPlace(const StreamState& s, uint64_t offset, uint32_t ts);

// Far past the duration the headers give the stream: more than twice it and 10 s more.
bool PastDuration(const StreamState& s, uint32_t ts);

// The one value a single flipped bit away that puts a time far past the duration the headers
// give the stream back inside it, not before the last time kept.
std::optional<uint32_t> MendPastDuration(uint32_t ts, const StreamState& s);

// How far a timestamp may stray from its neighbours: the stream's own step once it has shown
// one, else a wide margin.
uint32_t Margin(const StreamState& s);

// A timestamp at or after the last one kept, by no more than the stream's margin: in its
// stream's sequence whatever the packets ahead hold.
bool InStep(uint32_t ts, const StreamState& s);

// A timestamp that leaves its stream's sequence: far past both the last one kept and the packets
// ahead, or far behind the last one while the packets ahead return to it.
bool OutOfSequence(uint32_t ts, const StreamState& s, const Ahead& ahead);

// Within a step back's reach of the last time kept, of the times ahead or of the data from
// later in the file kept.
bool Near(uint32_t ts, const StreamState& s, const Ahead& ahead);

// The one value a single flipped bit away that puts the timestamp back in its sequence.
std::optional<uint32_t> MendTimestamp(uint32_t ts, const StreamState& s, const Ahead& ahead);

// The streams that carry packets, in the order first given, each with what is learnt of it.
class StreamTable {
public:
    // `lost` are numbers that packets use whose stream header is lost.
    StreamTable(std::span<const uint16_t> streams, std::span<const uint16_t> lost);

    bool Has(uint16_t stream) const { return slots_[stream] != 0; }
    // nullptr for a number that names no stream. Asked several times for every packet: one
    // look in a table of every number.
    StreamState* Find(uint16_t stream) {
        uint32_t slot = slots_[stream];
        return slot ? &states_[slot - 1] : nullptr;
    }
    const StreamState* Find(uint16_t stream) const {
        uint32_t slot = slots_[stream];
        return slot ? &states_[slot - 1] : nullptr;
    }

    size_t Count() const { return list_.size(); }
    uint16_t Number(size_t i) const { return list_[i]; }
    StreamState& At(size_t i) { return states_[i]; }
    const StreamState& At(size_t i) const { return states_[i]; }

private:
    std::vector<uint32_t> slots_; // by stream number: 1 + its place in list_, 0 for none
    std::vector<uint16_t> list_;
    std::vector<StreamState> states_; // in the order of list_
};

} // namespace rmff

#include "tools/rmff/read/packet_walker.h"

#include "tools/rmff/format/big_endian.h"
#include "tools/rmff/format/object_id.h"
#include "tools/rmff/read/zero_tail.h"

#include <algorithm>
#include <bit>
#include <string>

namespace rmff {
namespace {

constexpr size_t kHeaderV0 = 12;
// Zero runs too short to hold a packet header are padding (ffmpeg ends files with 8 zero bytes).
constexpr uint64_t kPadding = kHeaderV0;
// A packet may end in this many zero bytes where a zero-filled tail starts; more, and it is
// taken for a packet that the zero fill cut off.
constexpr uint64_t kTrailingZeros = 8;
// Timestamps may step back (B-frames, interleaved audio) but not by more than this between the
// packets of a chain. Forward jumps are not limited: packets that follow a long hole become
// neighbours once repaired, and a repaired file must read back the same.
constexpr int64_t kMaxBackStepMs = 10'000;
// After damage, a stream's packets are not looked for further back than this behind the last
// one kept: what lies further back is a copy of earlier data, or junk.
constexpr int64_t kResyncBackMs = 2'000;
// Consecutive plausible headers needed to trust a position after damage.
constexpr int kChainLength = 3;
constexpr size_t kScanChunk = 64 * 1024;
// How far the walk looks ahead for the next packet of every stream. The bytes of the packet
// being written stay in the window's kept-behind range.
constexpr size_t kLookAheadPackets = 64;
constexpr uint64_t kLookAheadBytes = 48 * 1024;
// Packets of a stream ahead that a timestamp is judged against.
constexpr int kAheadPackets = 4;
// A stream whose first packets never stepped back in time is held to its own step after this
// many; until then (and for streams that do step back) a wide margin applies.
constexpr uint32_t kLearnPackets = 32;
// After that, what a stream's timing and sizes are is looked at again every so many packets.
constexpr uint32_t kLearnEvery = 8;
constexpr uint32_t kWideMarginMs = 500;
constexpr uint32_t kMaxLearnedBackMs = 10'000;
// Recently kept packets remembered to find exact copies: buckets of kWays.
constexpr size_t kSeenBuckets = 2048;
constexpr size_t kWays = 4;
// Bytes after the header that a packet must share with a kept one to be taken for its copy.
constexpr size_t kCopyPrefix = 4;

const char* const kEndIds[] = {kDataId, kIndexId, kMetadataId, kMetadataEndId, kId3Id};
constexpr uint64_t kId3Size = 128;
constexpr uint64_t kMetadataEndSize = 12;
// Consecutive INDX objects checked behind a first one; a longer run is taken as it is.
constexpr int kIndexObjectsChecked = 256;

uint64_t Mix(uint64_t key) {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    return key;
}

std::string Number(uint64_t n) {
    return std::to_string(n);
}

} // namespace

PacketWalker::PacketWalker(Window& window, uint64_t dataStart, std::span<const uint16_t> streams)
    : window_(window), fileEnd_(window.Size()), zeroStart_(EndBeforeZeros(window)), pos_(dataStart),
      seen_(kSeenBuckets * kWays), seenNext_(kSeenBuckets, 0) {
    for (uint16_t s : streams) {
        if (streams_.test(s)) continue;
        streams_.set(s);
        streamList_.push_back(s);
    }
    states_.resize(streamList_.size());
    // The packets the first DATA header announces, when it is there.
    if (dataStart >= kDataHeaderSize) {
        auto b = window_.At(dataStart - kDataHeaderSize, kDataHeaderSize);
        if (b.size() == kDataHeaderSize && HasId(b, kDataId))
            summary_.announced = GetU32(b.data() + 10);
    }
}

PacketWalker::StreamState* PacketWalker::State(uint16_t stream) {
    if (!streams_.test(stream)) return nullptr;
    auto at = std::find(streamList_.begin(), streamList_.end(), stream);
    return &states_[static_cast<size_t>(at - streamList_.begin())];
}

const PacketWalker::StreamState* PacketWalker::State(uint16_t stream) const {
    return const_cast<PacketWalker*>(this)->State(stream);
}

// ---------------------------------------------------------------------------------------------
// Checking headers against their stream's sequence

const PacketInfo* PacketWalker::Next() {
    while (!done_) {
        if (queue_.empty() && !Segment() && queue_.empty()) {
            FlushDropped();
            std::stable_sort(
                summary_.events.begin(), summary_.events.end(),
                [](const WalkEvent& a, const WalkEvent& b) { return a.offset < b.offset; });
            done_ = true;
            break;
        }
        FillLookAhead();
        Candidate c = queue_.front();
        queue_.pop_front();
        if (c.streamOk) --State(c.stream)->ahead;
        if (Decide(c)) return &current_;
    }
    return nullptr;
}

std::span<const uint8_t> PacketWalker::Bytes() {
    return window_.At(current_.offset, current_.length);
}

void PacketWalker::FillLookAhead() {
    while (!segmentsDone_) {
        if (queue_.size() >= 2) {
            if (queue_.size() >= kLookAheadPackets) break;
            if (queue_.back().offset - queue_.front().offset >= kLookAheadBytes) break;
            // A packet that damage follows may be the front of a copy: look as far as allowed.
            bool all = !queue_.front().damageFollows;
            for (size_t i = 0; i < states_.size() && all; ++i) {
                uint32_t own = queue_.front().streamOk && queue_.front().stream == streamList_[i];
                all = !states_[i].seen || states_[i].ahead > own;
            }
            if (all) break;
        }
        if (!Segment()) break;
    }
}

// The next packet of the stream ahead, copies of packets kept left aside: they will go, and the
// decisions must be those a second repair makes without them.
const PacketWalker::Candidate* PacketWalker::NextOf(uint16_t stream) const {
    for (Candidate& c : const_cast<PacketWalker*>(this)->queue_) {
        if (!c.streamOk || c.stream != stream) continue;
        // Only "a copy" is kept: what it copies may be kept after this look.
        if (c.copy != 1 && const_cast<PacketWalker*>(this)->DuplicateOf(c)) c.copy = 1;
        if (c.copy != 1) return &c;
    }
    return nullptr;
}

// The lowest and highest of the next timestamps of the stream ahead (copies left aside): a few
// damaged packets ahead do not decide for this one.
PacketWalker::Ahead PacketWalker::AheadOf(uint16_t stream) const {
    Ahead ahead;
    auto* self = const_cast<PacketWalker*>(this);
    int seen = 0;
    for (Candidate& c : self->queue_) {
        if (!c.streamOk || c.stream != stream) continue;
        if (c.copy != 1 && self->DuplicateOf(c)) c.copy = 1;
        if (c.copy == 1) continue;
        ahead.low = ahead.low ? std::min(*ahead.low, c.timestamp) : c.timestamp;
        ahead.high = ahead.high ? std::max(*ahead.high, c.timestamp) : c.timestamp;
        if (++seen == kAheadPackets) break;
    }
    return ahead;
}

std::optional<uint32_t> PacketWalker::NextTimestamp(uint16_t stream) const {
    const Candidate* c = NextOf(stream);
    if (!c) return std::nullopt;
    return c->timestamp;
}

uint32_t PacketWalker::TypicalStep(const StreamState& s) const {
    return s.typicalStep;
}

bool PacketWalker::Constant(const StreamState& s) const {
    return s.constant;
}

bool PacketWalker::Sized(const StreamState& s, uint16_t length) const {
    return s.constant && (length == s.sizes[0] || length == s.sizes[1]);
}

// What is learnt of a stream's timing and sizes, once per packet kept: its typical step (the
// median of the last forward steps, once there are four), and whether its last packets all had
// one of at most two lengths (constant bit rate audio).
void PacketWalker::Learn(StreamState& s) {
    size_t n = std::min<size_t>(s.stepCount, s.steps.size());
    if (n >= 4) {
        std::array<uint32_t, 8> sorted = s.steps;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(n / 2),
                         sorted.begin() + static_cast<std::ptrdiff_t>(n));
        s.typicalStep = sorted[n / 2];
    }
    s.constant = false;
    if (s.packets < s.lengths.size()) return;
    uint16_t first = s.lengths[0], second = first;
    for (uint16_t l : s.lengths) {
        if (l == first || l == second) continue;
        if (second != first) return;
        second = l;
    }
    s.constant = true;
    s.sizes = {first, second};
}

uint32_t PacketWalker::Margin(const StreamState& s) const {
    if (s.packets >= kLearnPackets && !s.backSeen) return TypicalStep(s);
    return std::max(kWideMarginMs, 2 * s.maxBack);
}

// A timestamp that leaves its stream's sequence: far past both the last one kept and the packets
// ahead, or far behind the last one while the packets ahead return to it.
bool PacketWalker::OutOfSequence(uint32_t ts, const StreamState& s, const Ahead& ahead) const {
    uint64_t m = Margin(s);
    // Only neighbours that agree with each other show where the sequence is.
    if (s.seen && ahead.low &&
        std::max(s.lastTs, *ahead.low) - std::min(s.lastTs, *ahead.low) > kMaxBackStepMs)
        return false;
    if (s.seen && ahead.low) {
        if (ts > std::max(s.lastTs, *ahead.low) + m) return true;
        return ts + m < s.lastTs && *ahead.high + m >= s.lastTs;
    }
    if (!s.seen && ahead.low) return ts > *ahead.low + m;
    return false;
}

// The one value a single flipped bit away that puts the timestamp back in its sequence.
std::optional<uint32_t> PacketWalker::MendTimestamp(uint32_t ts, const StreamState& s,
                                                    const Ahead& ahead) const {
    if (!ahead.low) return std::nullopt;
    uint64_t m = Margin(s);
    uint64_t lo = 0, hi = *ahead.low + m;
    if (s.seen) {
        uint64_t low = std::min(s.lastTs, *ahead.low);
        lo = low > m ? low - m : 0;
        hi = std::max(s.lastTs, *ahead.low) + m;
    }
    std::optional<uint32_t> found;
    for (int bit = 0; bit < 32; ++bit) {
        uint32_t x = ts ^ (uint32_t{1} << bit);
        if (x < lo || x > hi || OutOfSequence(x, s, ahead)) continue;
        if (found) return std::nullopt;
        found = x;
    }
    return found;
}

// The packet fits where `stream` is missing one: between its last packet kept and its next one
// ahead, with room for it (a gap of at least one and a half steps), and of the stream's constant
// size if it has one. A packet whose own stream number names no stream may also continue a frame
// of several packets of one timestamp.
bool PacketWalker::FillsGap(const Candidate& c, uint16_t stream, bool knownStream) const {
    const StreamState* t = State(stream);
    if (!t || !t->seen) return false;
    auto next = NextTimestamp(stream);
    if (!next) return false;
    if (Constant(*t) && !Sized(*t, c.length)) return false;
    uint64_t p = t->lastTs, n = *next, ts = c.timestamp;
    if (!knownStream && p == ts && ts == n) return true;
    uint64_t step = TypicalStep(*t);
    if (step == 0 || !(p < ts && ts < n)) return false;
    return 2 * (n - p) >= 3 * step && 2 * (ts - p) >= step && 2 * (n - ts) >= step;
}

bool PacketWalker::Decide(Candidate c) {
    // Byte for byte, damaged headers included: a copy of a mended packet is a copy too.
    if (auto original = DuplicateOf(c)) {
        ++summary_.duplicates;
        DropPacket(c, "copy of the packet at offset " + Number(*original));
        return false;
    }
    if (c.damageFollows) {
        if (auto original = DamagedCopyOf(c)) {
            DropPacket(c, "damaged copy of the packet at offset " + Number(*original));
            return false;
        }
    }
    std::string mends;
    auto note = [&mends](const std::string& s) { mends += (mends.empty() ? "" : ", ") + s; };

    // The stream number: one bit away from a stream that misses this very packet.
    uint16_t stream = c.stream;
    bool against = !c.streamOk;
    std::optional<Ahead> claimedAhead;
    if (const StreamState* s = c.streamOk ? State(stream) : nullptr; s && s->seen) {
        claimedAhead = AheadOf(stream);
        against = OutOfSequence(c.timestamp, *s, *claimedAhead) ||
                  (Constant(*s) && !Sized(*s, c.length) && claimedAhead->low);
    }
    std::optional<uint16_t> other;
    int fitting = 0;
    for (size_t i = 0; i < streamList_.size(); ++i) {
        uint16_t candidate = streamList_[i];
        if (candidate == stream || std::popcount(unsigned{candidate} ^ stream) != 1) continue;
        if (!FillsGap(c, candidate, c.streamOk)) continue;
        // Of the other stream's constant size and not of the claimed one's.
        const StreamState* claimed = c.streamOk ? State(stream) : nullptr;
        bool sized = Sized(states_[i], c.length) && !(claimed && Sized(*claimed, c.length));
        if (!against && !sized) continue;
        ++fitting;
        other = candidate;
    }
    if (fitting == 1) {
        note("stream number " + Number(stream) + ", set to " + Number(*other));
        stream = *other;
    } else if (!c.streamOk) {
        DropPacket(c, "stream number " + Number(stream) + " names no stream");
        return false;
    }
    StreamState& st = *State(stream);
    const Candidate* following = NextOf(stream);

    // The version: that of the stream's packets before and after.
    uint16_t version = c.version;
    if (!c.versionOk || (st.seen && version != st.version)) {
        std::optional<uint16_t> proven;
        if (st.seen && (!following || following->version == st.version) &&
            (c.versionOk ? following != nullptr : true))
            proven = st.version;
        else if (!st.seen && !c.versionOk && following && following->versionOk)
            proven = following->version;
        if (proven && c.length >= PacketHeaderSize(*proven)) {
            note("version " + Number(version) + ", set to " + Number(*proven));
            version = *proven;
        } else if (!c.versionOk) {
            DropPacket(c, "version " + Number(version) + " is no packet version");
            return false;
        }
    }

    // Flags and group of version 0 headers: bits no packet of the stream has.
    uint8_t group = c.byte10, flags = c.byte11;
    if (version == 0) {
        if ((flags & ~0x03) != 0) {
            note("flags " + Number(flags) + ", set to " + Number(flags & 0x03));
            flags &= 0x03;
        }
        if (group != 0 && st.seen && st.groupsZero && following && following->version == 0 &&
            following->byte10 == 0) {
            note("packet group " + Number(group) + ", set to 0");
            group = 0;
        }
    }

    // The timestamp: one bit away from its place in the stream's sequence.
    uint32_t ts = c.timestamp;
    Ahead ahead = claimedAhead && stream == c.stream ? *claimedAhead : AheadOf(stream);
    if (OutOfSequence(ts, st, ahead)) {
        // Of the size of another stream's packets and not of this one's: more than the time
        // is damaged.
        bool foreign = !Sized(st, c.length) &&
                       std::any_of(states_.begin(), states_.end(), [&](const StreamState& o) {
                           return &o != &st && Sized(o, c.length);
                       });
        auto mended = foreign ? std::nullopt : MendTimestamp(ts, st, ahead);
        if (!mended) {
            DropPacket(c, "timestamp " + Number(ts) + " out of its stream's sequence");
            return false;
        }
        note("timestamp " + Number(ts) + " out of its stream's sequence, set to " +
             Number(*mended));
        ts = *mended;
    }
    Accept(c, stream, version, ts, group, flags, mends);
    return true;
}

void PacketWalker::Accept(const Candidate& c, uint16_t stream, uint16_t version, uint32_t ts,
                          uint8_t group, uint8_t flags, const std::string& mends) {
    PacketInfo& p = current_;
    p = PacketInfo{};
    p.offset = c.offset;
    p.version = version;
    p.length = c.length;
    p.stream = stream;
    p.timestamp = ts;
    p.keyframe = ((version == 0 ? flags : c.byte12) & 0x02) != 0;
    p.mended = !mends.empty();
    if (p.mended) {
        PutU16(&p.header[0], version);
        PutU16(&p.header[2], c.length);
        PutU16(&p.header[4], stream);
        PutU32(&p.header[6], ts);
        p.header[10] = version == 0 ? group : c.byte10;
        p.header[11] = version == 0 ? flags : c.byte11;
        p.header[12] = c.byte12;
        ++summary_.mended;
        Record({WalkEvent::Kind::Mended, c.offset, c.length, false, mends});
    }
    StreamState& s = *State(stream);
    if (s.seen) {
        if (ts < s.lastTs) {
            s.backSeen = true;
            s.maxBack = std::min(kMaxLearnedBackMs, std::max(s.maxBack, s.lastTs - ts));
        } else if (ts > s.lastTs) {
            s.steps[s.stepCount++ % s.steps.size()] = ts - s.lastTs;
        }
    }
    s.maxTs = s.seen ? std::max({s.maxTs, ts, c.timestamp}) : std::max(ts, c.timestamp);
    s.seen = true;
    s.lastTs = ts;
    s.version = version;
    if (version == 0 && group != 0) s.groupsZero = false;
    s.lengths[s.packets % s.lengths.size()] = c.length;
    ++s.packets;
    if (s.packets % kLearnEvery == 0 || s.packets < kLearnPackets) Learn(s);
    Remember(c, p);
}

std::optional<uint64_t> PacketWalker::DuplicateOf(const Candidate& c) {
    // A packet later than any kept of its stream copies none of them.
    if (const StreamState* s = c.streamOk ? State(c.stream) : nullptr;
        s && (!s->seen || c.timestamp > s->maxTs))
        return std::nullopt;
    uint64_t key = uint64_t{c.stream} << 48 | uint64_t{c.timestamp} << 16 | c.length;
    size_t bucket = Mix(key) & (kSeenBuckets - 1);
    for (size_t w = 0; w < kWays; ++w) {
        const Seen& e = seen_[bucket * kWays + w];
        if (e.offset == UINT64_MAX || e.key != key || e.offset == c.offset) continue;
        // A mended packet is compared as written: its mended header, its payload as read.
        const MendedHeader* mended = e.mended ? &mendedHeaders_[e.mended - 1] : nullptr;
        size_t from = mended ? mended->size : 0;
        auto a = window_.At(e.offset + from, c.length - from);
        compare_.assign(a.begin(), a.end());
        auto b = window_.At(c.offset, c.length);
        if (b.size() < from ||
            (mended && !std::equal(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(from),
                                   mended->bytes.begin())))
            continue;
        if (std::equal(b.begin() + from, b.end(), compare_.begin(), compare_.end()))
            return e.offset;
    }
    return std::nullopt;
}

// A packet that damage follows, with the header and the first bytes of one kept before or of one
// ahead: the front of a copy of that packet, run on into other data.
std::optional<uint64_t> PacketWalker::DamagedCopyOf(const Candidate& c) {
    uint64_t key = uint64_t{c.stream} << 48 | uint64_t{c.timestamp} << 16 | c.length;
    size_t bucket = Mix(key) & (kSeenBuckets - 1);
    size_t prefix = std::min<size_t>(c.length, kHeaderV0 + kCopyPrefix);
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
    for (const Candidate& other : queue_) {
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

// A packet kept, as read and, when mended, as written.
void PacketWalker::Remember(const Candidate& c, const PacketInfo& kept) {
    auto add = [this](uint64_t key, Seen seen) {
        size_t bucket = Mix(key) & (kSeenBuckets - 1);
        seen.key = key;
        seen_[bucket * kWays + seenNext_[bucket]++ % kWays] = seen;
    };
    add(uint64_t{c.stream} << 48 | uint64_t{c.timestamp} << 16 | c.length, Seen{0, c.offset});
    if (kept.mended) {
        // Mended headers are few: a small ring holds them.
        Seen seen{0, c.offset};
        seen.mended = static_cast<uint16_t>(1 + nextMended_ % mendedHeaders_.size());
        mendedHeaders_[seen.mended - 1] = {kept.header,
                                           static_cast<uint8_t>(PacketHeaderSize(kept.version))};
        ++nextMended_;
        add(uint64_t{kept.stream} << 48 | uint64_t{kept.timestamp} << 16 | c.length, seen);
    }
}

void PacketWalker::DropPacket(const Candidate& c, const std::string& reason) {
    Record({WalkEvent::Kind::Packet, c.offset, c.length, false, reason});
}

void PacketWalker::Record(WalkEvent event) {
    bool mend = event.kind == WalkEvent::Kind::Mended;
    if (!mend) {
        ++summary_.droppedRanges;
        summary_.droppedBytes += event.size;
    }
    if (summary_.events.size() < WalkSummary::kMaxListed) {
        summary_.events.push_back(std::move(event));
    } else if (mend) {
        ++summary_.unlistedMends;
    } else {
        ++summary_.unlistedDrops;
        summary_.unlistedDroppedBytes += event.size;
    }
}

// ---------------------------------------------------------------------------------------------
// Segmenting: packet boundaries

PacketWalker::Candidate PacketWalker::Parse(uint64_t pos) {
    Candidate c;
    c.offset = pos;
    c.versionOk = c.lengthOk = c.streamOk = c.flagsOk = true;
    auto b = window_.At(pos, 13);
    size_t n = b.size();
    auto cut = [&c] {
        c.fit = c.Strict() ? Fit::PastEnd : Fit::Bad;
        return c;
    };
    if (n < 2) {
        c.fit = n == 0 || b[0] == 0 ? Fit::PastEnd : Fit::Bad;
        return c;
    }
    c.version = GetU16(b.data());
    c.versionOk = c.version <= 1;
    size_t headerSize = c.versionOk ? PacketHeaderSize(c.version) : kHeaderV0;
    if (n < 4) return cut();
    c.length = GetU16(b.data() + 2);
    c.lengthOk = c.length >= headerSize;
    if (n < 6) return cut();
    c.stream = GetU16(b.data() + 4);
    c.streamOk = streams_.test(c.stream);
    if (n < 10) return cut();
    c.timestamp = GetU32(b.data() + 6);
    if (n < headerSize) return cut();
    c.byte10 = b[10];
    c.byte11 = b[11];
    c.byte12 = n > 12 ? b[12] : 0;
    // A header whose version is damaged is read as version 0, the common one.
    c.flagsOk = c.version == 1 || (c.byte11 & ~0x03) == 0;
    c.fit = !c.lengthOk ? Fit::Bad : Fits(pos, c.length) ? Fit::Good : Fit::PastEnd;
    return c;
}

bool PacketWalker::Fits(uint64_t pos, uint64_t length) const {
    uint64_t end = pos + length;
    if (end <= zeroStart_) return true;
    return end <= fileEnd_ && (end - zeroStart_ < kTrailingZeros || fileEnd_ - end < kPadding);
}

bool PacketWalker::Segment() {
    while (!segmentsDone_) {
        if (pos_ >= zeroStart_) {
            FinishSegments(DataEnd::EndOfFile);
            break;
        }
        auto id = window_.At(pos_, 4);
        if (HasId(id, kDataId) && DataObjectAt(pos_)) {
            pos_ += kDataHeaderSize;
            ++summary_.dataChunks;
            summary_.announced += lastAnnounced_;
            confirmed_ = true;
            continue;
        }
        if (HasId(id, kIndexId) && IndexObjectAt(pos_)) {
            FinishSegments(DataEnd::Index);
            break;
        }
        if ((HasId(id, kMetadataId) || HasId(id, kMetadataEndId) || HasId(id, kId3Id)) &&
            TailObjectAt(pos_)) {
            FinishSegments(DataEnd::Metadata);
            break;
        }
        Candidate c = Parse(pos_);
        bool usable = c.fit == Fit::Good && (c.Strict() || (confirmed_ && Near(c)));
        if (usable) {
            uint64_t next = pos_ + c.length;
            if (Links(next)) {
                Push(c);
                pos_ = next;
                confirmed_ = true;
                return true;
            }
            // Damage follows. The packet is whole unless its own length is what is wrong: the
            // next packets then start inside it, or where a changed bit of the length leads.
            // Where damage already began, a header that leads to more damage is taken for part
            // of it.
            if (c.Strict() && confirmed_) {
                auto resume = Resync(pos_ + 1);
                bool tooLong = resume && *resume < next;
                if (!tooLong && resume && LengthDamaged(c, *resume)) {
                    Drop(pos_, *resume, "damaged packet length");
                    pos_ = *resume;
                    confirmed_ = true;
                    continue;
                }
                // A packet that ends in zeros running on into the damage was zero-filled too.
                bool zeroFilled = next >= kTrailingZeros && AllZero(next - kTrailingZeros, next) &&
                                  AllZero(next, std::min(next + kHeaderV0, zeroStart_));
                if (!tooLong && zeroFilled) {
                    Drop(pos_, next);
                    pos_ = next;
                    confirmed_ = false;
                    continue;
                }
                if (!tooLong) {
                    // A header there whose length reaches the resumption is where damage
                    // begins inside a packet; any other is part of the damage.
                    Candidate after = Parse(next);
                    bool nextReal = Links(next, 1) &&
                                    (!resume || *resume == next || *resume >= next + after.length);
                    c.damageFollows = !nextReal;
                    Push(c);
                    pos_ = next;
                    confirmed_ = nextReal;
                    return true;
                }
            }
        }
        if (auto resume = Resync(pos_ + 1)) {
            Drop(pos_, *resume);
            pos_ = *resume;
            confirmed_ = true;
            continue;
        }
        if (c.fit == Fit::PastEnd && c.Strict()) {
            FlushDropped();
            summary_.cutPacket = ByteRange{pos_, zeroStart_ - pos_, false};
        } else {
            Drop(pos_, zeroStart_);
        }
        FinishSegments(DataEnd::EndOfFile);
    }
    return false;
}

// What a packet's length leads to parses: the end of the data, an object that checks out, the
// packet cut off by the end of the file, or a header (plausible, or with one damaged field) whose
// own length leads on to a plausible one. One plausible header alone is not enough: a payload
// that ends in zeros makes one a few bytes before the real next header.
bool PacketWalker::Links(uint64_t pos, int depth) {
    if (pos >= zeroStart_ || EndsAt(pos, false)) return true;
    Candidate c = Parse(pos);
    if (c.Strict() && c.fit == Fit::PastEnd) return !Resync(pos + 1);
    if (c.fit != Fit::Good) return false;
    if (depth <= 1) return c.Strict();
    return (c.Strict() || Near(c)) && Links(pos + c.length, depth - 1);
}

// A header with one damaged field: a version a flipped bit away from 0 or 1, a stream number
// that names no stream, or flags with bits no packet has.
bool PacketWalker::Near(const Candidate& c) const {
    if (!c.lengthOk || c.BadFields() != 1) return false;
    return c.versionOk || std::popcount(unsigned{c.version}) == 1 ||
           std::popcount(unsigned{c.version} ^ 1u) == 1;
}

bool PacketWalker::EndsAt(uint64_t pos, bool deep) {
    auto id = window_.At(pos, 4);
    if (HasId(id, kDataId)) {
        if (pos + kDataHeaderSize > fileEnd_) return true; // cut inside the DATA header
        return deep ? DataObjectAt(pos) : GetU16(window_.At(pos + 8, 2).data()) == 0;
    }
    if (HasId(id, kIndexId)) return IndexObjectAt(pos);
    if (HasId(id, kMetadataId) || HasId(id, kMetadataEndId) || HasId(id, kId3Id))
        return TailObjectAt(pos);
    return false;
}

// A DATA header followed by a plausible packet header (or an end).
bool PacketWalker::DataObjectAt(uint64_t pos) {
    auto b = window_.At(pos, kDataHeaderSize);
    if (b.size() < kDataHeaderSize || !HasId(b, kDataId) || GetU16(b.data() + 8) != 0) return false;
    uint32_t announced = GetU32(b.data() + 10);
    uint64_t after = pos + kDataHeaderSize;
    if (!Links(after, 2) && !(Parse(after).Strict() && Parse(after).fit == Fit::Good)) return false;
    lastAnnounced_ = announced;
    return true;
}

// An INDX object of the right size and version whose first record is plausible, followed by
// another index object, a metadata tail or the end of the file; or one cut off by the end.
bool PacketWalker::IndexObjectAt(uint64_t pos) {
    for (int checked = 0; checked < kIndexObjectsChecked; ++checked) {
        auto b = window_.At(pos, kIndexHeaderSize + 2);
        if (!HasId(b, kIndexId)) return false;
        if (b.size() < kIndexHeaderSize) return pos + b.size() >= fileEnd_;
        uint64_t size = GetU32(b.data() + 4);
        uint64_t records = GetU32(b.data() + 10);
        if (GetU16(b.data() + 8) != 0 || size != kIndexHeaderSize + records * kIndexRecordSize)
            return false;
        if (records > 0 && b.size() >= kIndexHeaderSize + 2 &&
            GetU16(b.data() + kIndexHeaderSize) != 0)
            return false;
        uint64_t end = pos + size;
        if (end >= zeroStart_) return true;
        auto next = window_.At(end, 4);
        if (!HasId(next, kIndexId)) return TailObjectAt(end) || EndsAt(end, false);
        pos = end;
    }
    return true;
}

// RMMD with its RJMD tag (followed by RMJE, an ID3v1 tag or the end), RMJE (followed by a tag
// or the end) or a TAG that ends the file.
bool PacketWalker::TailObjectAt(uint64_t pos) {
    auto b = window_.At(pos, 16);
    if (HasId(b, kId3Id)) return zeroStart_ - std::min(zeroStart_, pos) <= kId3Size;
    if (HasId(b, kMetadataEndId)) {
        if (b.size() < kMetadataEndSize) return pos + b.size() >= fileEnd_;
        uint64_t end = pos + kMetadataEndSize;
        return GetU32(b.data() + 8) <= pos &&
               (end >= zeroStart_ || HasId(window_.At(end, 3), kId3Id));
    }
    if (!HasId(b, kMetadataId)) return false;
    if (b.size() < 16) return pos + b.size() >= fileEnd_;
    uint64_t size = GetU32(b.data() + 4);
    if (size < 16 || !HasId(b.subspan(8), "RJMD")) return false;
    uint64_t end = pos + size;
    if (end >= zeroStart_) return true;
    auto next = window_.At(end, 4);
    return HasId(next, kMetadataEndId) || HasId(next, kId3Id);
}

bool PacketWalker::ResyncPlausible(const Candidate& c, std::optional<uint32_t> previous) {
    if (previous && int64_t{c.timestamp} - int64_t{*previous} < -kMaxBackStepMs) return false;
    const StreamState* s = State(c.stream);
    return !(s && s->seen && int64_t{c.timestamp} + kResyncBackMs < int64_t{s->lastTs});
}

bool PacketWalker::ChainAt(uint64_t pos) {
    Candidate c = Parse(pos);
    if (!c.Strict() || c.fit != Fit::Good || !ResyncPlausible(c, std::nullopt)) return false;
    for (int k = 1; k < kChainLength; ++k) {
        uint64_t next = c.offset + c.length;
        if (next >= zeroStart_ || EndsAt(next, false)) return true;
        uint32_t previous = c.timestamp;
        c = Parse(next);
        if (!c.Strict() || !ResyncPlausible(c, previous)) return false;
        if (c.fit == Fit::PastEnd) return true;
    }
    return true;
}

bool PacketWalker::ResumesAt(uint64_t pos) {
    auto id = window_.At(pos, 4);
    if (HasId(id, kDataId)) return DataObjectAt(pos);
    if (HasId(id, kIndexId)) return IndexObjectAt(pos);
    if (HasId(id, kMetadataId) || HasId(id, kMetadataEndId) || HasId(id, kId3Id))
        return TailObjectAt(pos);
    return ChainAt(pos);
}

std::optional<uint64_t> PacketWalker::Resync(uint64_t from) {
    if (resyncFrom_ && *resyncFrom_ <= from && (!resyncAt_ || from <= *resyncAt_)) return resyncAt_;
    resyncFrom_ = from;
    resyncAt_.reset();
    uint64_t pos = from;
    while (pos < zeroStart_) {
        auto chunk = window_.At(pos, kScanChunk);
        size_t n = static_cast<size_t>(std::min<uint64_t>(chunk.size(), zeroStart_ - pos));
        size_t i = 0;
        bool candidate = false;
        for (; i < n && !candidate; ++i) {
            uint8_t c = chunk[i];
            if (c == 0)
                candidate = i + 4 > n || (chunk[i + 1] <= 1 && GetU16(&chunk[i + 2]) >= kHeaderV0);
            else
                candidate = c == 'D' || c == 'I' || c == 'R' || c == 'T';
        }
        if (!candidate) {
            pos += n;
            continue;
        }
        uint64_t at = pos + i - 1;
        if (ResumesAt(at)) {
            resyncAt_ = at;
            return at;
        }
        pos = at + 1;
    }
    return std::nullopt;
}

// The header's length is what damage changed: the next packets start where the stream's
// constant size, a single flipped bit of the length or one byte of it zeroed would have led.
bool PacketWalker::LengthDamaged(const Candidate& c, uint64_t resume) {
    uint64_t real = resume - c.offset;
    if (real > UINT16_MAX || real < PacketHeaderSize(c.version)) return false;
    // An object id there is an end marker that starts nothing: the packet before it is whole.
    auto id = window_.At(c.offset + c.length, 4);
    for (const char* end : kEndIds)
        if (HasId(id, end)) return false;
    if (const StreamState* s = State(c.stream); s && Constant(*s))
        return !Sized(*s, c.length) && Sized(*s, real);
    // One flipped bit, or one byte of the length zeroed.
    uint64_t changed = real ^ c.length;
    if (std::popcount(changed) == 1) return true;
    return ((changed & 0xFF00) == 0 && (c.length & 0x00FF) == 0) ||
           ((changed & 0x00FF) == 0 && (c.length & 0xFF00) == 0);
}

bool PacketWalker::AllZero(uint64_t from, uint64_t to) {
    for (uint64_t pos = from; pos < to;) {
        auto chunk = window_.At(pos, static_cast<size_t>(std::min<uint64_t>(kScanChunk, to - pos)));
        if (chunk.empty()) return true;
        if (std::any_of(chunk.begin(), chunk.end(), [](uint8_t b) { return b != 0; })) return false;
        pos += chunk.size();
    }
    return true;
}

void PacketWalker::Push(const Candidate& c) {
    ++summary_.found;
    queue_.push_back(c);
    if (c.streamOk) ++State(c.stream)->ahead;
}

void PacketWalker::Drop(uint64_t from, uint64_t to, std::string reason) {
    if (to <= from) return;
    bool zeros = AllZero(from, to);
    if (pendingDrop_ && pendingDrop_->offset + pendingDrop_->size == from && reason.empty()) {
        pendingDrop_->size += to - from;
        pendingDrop_->zeros = pendingDrop_->zeros && zeros;
        return;
    }
    FlushDropped();
    if (reason.empty()) {
        auto id = window_.At(from, 4);
        for (const char* end : kEndIds)
            if (HasId(id, end))
                reason = std::string("\"") + end + "\" that starts no object that checks out";
    }
    pendingDrop_ = WalkEvent{WalkEvent::Kind::Range, from, to - from, zeros, std::move(reason)};
}

void PacketWalker::FlushDropped() {
    if (!pendingDrop_) return;
    Record(std::move(*pendingDrop_));
    pendingDrop_.reset();
}

void PacketWalker::FinishSegments(DataEnd end) {
    FlushDropped();
    segmentsDone_ = true;
    summary_.end = end;
    summary_.endOffset = pos_;
    if (end == DataEnd::EndOfFile && fileEnd_ - zeroStart_ >= kPadding)
        summary_.zeroTail = fileEnd_ - zeroStart_;
}

} // namespace rmff

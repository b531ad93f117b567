#include "tools/rmff/read/packet_walker.h"

#include "tools/rmff/format/big_endian.h"
#include "tools/rmff/format/object_id.h"
#include "tools/rmff/format/objects.h"
#include "tools/rmff/read/packet_header.h"
#include "tools/rmff/read/zero_tail.h"

#include <algorithm>
#include <bit>

namespace rmff {
namespace {

// How far the walk looks ahead for the next packet of every stream. The bytes of the packet
// being written stay in the window's kept-behind range.
constexpr size_t kLookAheadPackets = 64;
constexpr uint64_t kLookAheadBytes = 48 * 1024;
// Packets of a stream ahead that a timestamp is judged against.
constexpr int kAheadPackets = 4;
// Packets of a stream kept before its one size and its time are taken for proof.
constexpr uint32_t kModelLearnt = 16;
// How far in the file past a stream's far jump ahead a packet back in the time it skipped shows
// the jump was data from later in the file written over this part.
constexpr uint64_t kJumpBackBytes = 1 << 20;
// How far behind its stream's time, past the furthest it stepped back, a packet is not its.
constexpr uint64_t kForeignBehindMs = 1'000;
// How far from the last packet kept the next of its stream, with few ahead, asks for more.
constexpr uint32_t kFarAheadMs = 1'000;

std::string Number(uint64_t n) {
    return std::to_string(n);
}

// In a stream of one packet size whose packets share times (interleaved audio), a packet
// between two of one time whose own is a flipped bit away: the packets of a block lie together,
// so it is one of them.
bool InsideBlock(const PacketCandidate& c, uint32_t ts, const StreamState& s,
                 const PacketCandidate* following) {
    return s.seen && s.repeatSeen && OfOneSize(s, c.length) && following &&
           following->timestamp == s.lastTs && std::popcount(ts ^ s.lastTs) == 1;
}

// Flags of a version 0 header that no packet has.
bool FlagsBeyondPackets(uint8_t flags) {
    return (flags & ~kPacketFlags) != 0;
}

// A packet group in a stream whose packets, before and after, have none.
bool GroupUnlikeStream(uint8_t group, const StreamState& s, const PacketCandidate* following) {
    return group != 0 && s.seen && s.groupsZero && following && following->version == 0 &&
           following->byte10 == 0;
}

// A version that is none, or not its stream's.
bool VersionDoubtful(const PacketCandidate& c, const StreamState& s) {
    return !c.versionOk || (s.seen && c.version != s.version);
}

// The next packets ahead, few, more than a second from the last kept: one of them may be
// damaged too (two neighbours' times), and only more of them show where the sequence is.
bool LooksFurther(const StreamState& s, uint32_t lowAhead) {
    return s.ahead < kAheadPackets &&
           std::max(s.lastTs, lowAhead) - std::min(s.lastTs, lowAhead) > kFarAheadMs;
}

// Far behind the stream's time, past the furthest it stepped back.
bool BehindOf(const PacketCandidate& c, const StreamState& s) {
    return s.seen && uint64_t{c.timestamp} + kForeignBehindMs + s.maxBack < s.lastTs;
}

} // namespace

PacketWalker::PacketWalker(Window& window, uint64_t dataStart, std::span<const uint16_t> streams,
                           std::span<const uint16_t> lost, std::span<const StreamCodec> codecs,
                           Decisions decisions)
    : window_(window), decisions_(decisions), streams_(streams, lost),
      segmenter_(window, dataStart, streams_, summary_), copies_(window, streams_) {
    summary_.account = ByteAccount(dataStart);
    if (dataStart >= kDataHeaderSize) {
        DataFields data;
        // A size too small for its packets' headers is damaged, or says nothing. ffmpeg's
        // counts the DATA header twice: the end is taken that much early, which the count
        // makes safe (the last packet is never past it).
        if (ParseDataHeader(window_.At(dataStart - kDataHeaderSize, kDataHeaderSize), data) &&
            data.packets != 0 &&
            data.size >= 2 * kDataHeaderSize + uint64_t{data.packets} * kPacketHeaderV0) {
            declaredPackets_ = data.packets;
            declaredEnd_ = dataStart - 2 * kDataHeaderSize + data.size;
        }
    }
    for (const StreamCodec& c : codecs)
        if (StreamState* s = streams_.Find(c.stream)) {
            s->marks.codec = c.shape;
            s->headerDuration = c.duration;
        }
}

const PacketInfo* PacketWalker::Next() {
    while (!done_) {
        if (queue_.empty() && !Segment() && queue_.empty()) {
            std::stable_sort(
                summary_.events.begin(), summary_.events.end(),
                [](const WalkEvent& a, const WalkEvent& b) { return a.offset < b.offset; });
            done_ = true;
            break;
        }
        FillLookAhead();
        // Decided in its place in the ring, which the look ahead (at most 64) never reaches
        // again: copied whole, it waited for the narrow stores of the links just made to it.
        const PacketCandidate& c = queue_.front();
        NameUnclaimed(c.offset);
        queue_.pop_front();
        ++frontNumber_;
        if (c.streamOk) {
            StreamState& s = *streams_.Find(c.stream);
            --s.ahead;
            s.firstAhead += c.toNextOfStream;
            s.notLaterAhead -= c.nextNotLater;
        }
        if (Decide(c)) return &current_;
    }
    return nullptr;
}

std::span<const uint8_t> PacketWalker::Bytes() {
    return window_.At(current_.offset, current_.length);
}

void PacketWalker::FillLookAhead() {
    while (!segmenter_.Done()) {
        if (queue_.size() >= 2) {
            if (queue_.size() >= kLookAheadPackets) break;
            if (queue_.back().offset - queue_.front().offset >= kLookAheadBytes) break;
            // A packet that damage follows may be the front of a copy: look as far as allowed.
            bool all = !queue_.front().damageFollows;
            for (size_t i = 0; i < streams_.Count() && all; ++i) {
                uint32_t own =
                    queue_.front().streamOk && queue_.front().stream == streams_.Number(i);
                all = !streams_.At(i).seen || streams_.At(i).ahead > own;
            }
            if (all) break;
        }
        if (!Segment()) break;
    }
}

// Fills the look ahead as far as it may go past `offset`.
void PacketWalker::LookFurther(uint64_t offset) {
    while (queue_.size() < kLookAheadPackets &&
           (queue_.empty() || queue_.back().offset - offset < kLookAheadBytes) && Segment()) {
    }
}

// Each packet of `stream` ahead, in order, until `visit` returns false: along the links from one
// to the next, as a stream's packets may lie far apart among another's. `visit` is given whether
// the packet is known for a copy of one kept; with `findCopies`, the copy finder is asked first
// (only for a time not later than every kept one of its stream, or at the time of data from
// later in the file kept, the cases where it can be).
template <bool findCopies, typename Visit>
void PacketWalker::EachAhead(uint16_t stream, Visit visit) {
    const StreamState* s = streams_.Find(stream);
    if (!s || s->ahead == 0) return;
    for (size_t i = static_cast<size_t>(s->firstAhead - frontNumber_);;) {
        PacketCandidate& c = queue_[i];
        // Only "a copy" is kept: what it copies may be kept after this look.
        if (findCopies && c.copy != 1 && MayCopy(*s, c.timestamp) && copies_.DuplicateOf(c))
            c.copy = 1;
        if (!visit(c, c.copy == 1) || c.toNextOfStream == 0) return;
        i += c.toNextOfStream;
    }
}

// The next packet of the stream ahead, copies of packets kept left aside: they will go, and the
// decisions must be those a second repair makes without them.
const PacketCandidate* PacketWalker::NextOf(uint16_t stream) {
    const PacketCandidate* next = nullptr;
    EachAhead<true>(stream, [&](PacketCandidate& c, bool copy) {
        if (!copy) next = &c;
        return next == nullptr;
    });
    return next;
}

// The lowest and highest of the next timestamps of the stream ahead (copies, and times before
// `notBefore`, left aside): a few damaged packets ahead do not decide for this one; `next` is
// then the first of them, what NextOf gives where nothing is before. Filled in place: an Ahead
// returned in registers is assembled through memory, a stall at every call.
void PacketWalker::AheadOf(uint16_t stream, Ahead& ahead, const PacketCandidate** next,
                           uint32_t notBefore) {
    uint32_t low = UINT32_MAX, high = 0;
    int seen = 0;
    if (next) *next = nullptr;
    EachAhead<true>(stream, [&](PacketCandidate& c, bool copy) {
        if (copy || c.timestamp < notBefore) return true;
        if (next && seen == 0) *next = &c;
        low = std::min(low, c.timestamp);
        high = std::max(high, c.timestamp);
        return ++seen < kAheadPackets;
    });
    ahead = {};
    if (seen > 0) {
        ahead.low = low;
        ahead.high = high;
    }
}

// The packet fits where `stream` is missing one: between its last packet kept and its next one
// ahead, with room for it (a gap of at least one and a half steps), and of the stream's constant
// size if it has one. A packet whose own stream number names no stream may also continue a frame
// of several packets of one timestamp.
bool PacketWalker::FillsGap(const PacketCandidate& c, uint16_t stream, bool knownStream) {
    const StreamState* t = streams_.Find(stream);
    if (!t || !t->seen) return false;
    const PacketCandidate* next = NextOf(stream);
    if (!next) return false;
    if (t->constant && !Sized(*t, c.length)) return false;
    // Before its one size is learnt: every packet of it so far, and the next, of one size.
    if (!t->constant && t->packets <= t->lengths.size() && c.length != next->length &&
        std::all_of(t->lengths.begin(), t->lengths.begin() + t->packets,
                    [&](uint16_t l) { return l == next->length; }))
        return false;
    uint64_t p = t->lastTs, n = next->timestamp, ts = c.timestamp;
    if (!knownStream && p == ts && ts == n) return true;
    uint64_t step = t->typicalStep;
    if (step == 0 || !(p < ts && ts < n)) return false;
    return 2 * (n - p) >= 3 * step && 2 * (ts - p) >= step && 2 * (n - ts) >= step;
}

// A whole packet that no stream takes for one of its own with a damaged number, and that does
// not fit its own: of a size far from the one size all its packets have, with a payload unlike
// every one of its stream's (what they all share, learnt from the file), or far behind the
// time of its stream, which never stepped back so far, and of every other stream whose time
// advances. It is another file's (joined on, or a download resumed from another file).
std::optional<std::string> PacketWalker::OfAnotherFile(const PacketCandidate& c, bool inSequence) {
    const StreamState* s = streams_.Find(c.stream);
    if (!s || s->lost || !c.Strict() || c.readLength != 0) return std::nullopt;
    if (PastDeclaredData(c))
        return "it lies past the " + Number(declaredPackets_) +
               " packets and the bytes that the DATA header gives the file's data";
    bool learnt = s->seen && s->packets >= kModelLearnt;
    if (learnt && s->constant && !SizedAbout(*s, c.length))
        return "its size, " + Number(c.length) + " bytes, is that of no packet of its stream";
    // Where its time or damage after it already says it is damaged, its payload is no proof of
    // another file.
    if (learnt && inSequence && !c.damageFollows && Unlike(c, *s, c.version))
        return std::string("its payload lacks what the payload of every packet of its stream has");
    // What its stream header says holds from the first packet on; with damage after it or its
    // time out of sequence, the packet is dropped as damaged below.
    if ((inSequence || !s->seen) && !c.damageFollows && UnlikeCodec(c, *s, c.version))
        return std::string("its payload is not what its stream's codec writes");
    if (RunPastDuration(c, *s))
        return "its time, " + Number(c.timestamp) + ", is far past the stream's duration, " +
               Number(s->headerDuration);
    if (!learnt || !BehindOf(c, *s)) return std::nullopt;
    auto behind = [&](const PacketCandidate& p) { return BehindOf(p, *s); };
    // The last packets of a run of another file's have few or none ahead.
    bool runOn = lastForeign_ && lastForeign_->first == c.stream &&
                 std::llabs(int64_t{c.timestamp} - int64_t{lastForeign_->second}) <
                     int64_t{kForeignBehindMs};
    // Its stream's packets as far as the walk looks ahead: where one returns to the stream's
    // time, this one is out of place (blocks swapped, a time damaged), not another file's. One
    // past the end the DATA header gives the data returns to nothing of this file's sequence.
    int ahead = 0;
    bool returns = false;
    EachAhead<false>(c.stream, [&](const PacketCandidate& a, bool copy) {
        if (copy) return true;
        returns = !PastDeclaredEnd(a.offset) && !behind(a);
        ++ahead;
        return !returns;
    });
    if (returns || (ahead < kAheadPackets && !runOn)) return std::nullopt;
    for (size_t i = 0; i < streams_.Count(); ++i) {
        const StreamState& other = streams_.At(i);
        if (&other != s && other.seen && other.typicalStep != 0 && !BehindOf(c, other))
            return std::nullopt;
    }
    lastForeign_ = std::pair{c.stream, c.timestamp};
    return "its time, " + Number(c.timestamp) + ", is far behind the file's, " + Number(s->lastTs);
}

// The next two packets of the stream ahead each in step with the one before, from `ts` as read:
// a time out of sequence with such a run after it is data from elsewhere in the file, whose
// times are its own, not one flipped bit (two neighbours' flipped bits are not in step).
bool PacketWalker::RunsOnFrom(uint16_t stream, uint32_t ts, const StreamState& s) {
    uint32_t last = ts;
    int inStep = 0;
    EachAhead<false>(stream, [&](const PacketCandidate& a, bool copy) {
        if (copy) return true;
        if (a.timestamp <= last || a.timestamp - last > Margin(s)) return false;
        last = a.timestamp;
        return ++inStep < 2;
    });
    return inStep == 2;
}

// Left out as another file's, where it is.
bool PacketWalker::LeftOutAsForeign(const PacketCandidate& c, bool inSequence) {
    auto why = OfAnotherFile(c, inSequence);
    if (why) DropPacket(c, "of another file: " + *why, Share::Foreign);
    return why.has_value();
}

// NextOf(stream) marks no packet a copy: its first packet ahead is later than every one kept of
// it, or it has none.
bool PacketWalker::LookMarksNothing(const StreamState& s) const {
    if (!s.seen || s.ahead == 0) return true;
    const PacketCandidate& first = *FirstAhead(s);
    return first.copy != 1 && !MayCopy(s, first.timestamp);
}

// The stream's first packet in the look ahead, nullptr while it has none there.
const PacketCandidate* PacketWalker::FirstAhead(const StreamState& s) const {
    return s.ahead > 0 ? &queue_[static_cast<size_t>(s.firstAhead - frontNumber_)] : nullptr;
}

// A packet of a clean, steady run of its stream: whole, its length leading to a plausible
// header, its time in step with its stream's, its header as the stream's packets have it, of the
// stream's one size, and the stream's packets ahead each later than the one before and than
// every one kept. Such a packet is in its stream's sequence whatever the packets ahead hold, no
// look ahead finds a copy, the first ahead is the next and the lowest, and no other stream
// misses it: the checks of the full decision that keep a packet as it is are asked here, with
// that next packet and without the look ahead. The full decision keeps it as it is too.
bool PacketWalker::Steady(const PacketCandidate& c, const StreamState& s) {
    if (!c.Strict() || c.readLength != 0 || c.damageFollows || s.lost || s.notLaterAhead != 0 ||
        !LookMarksNothing(s) || !InStep(c.timestamp, s) || !Sized(s, c.length) ||
        VersionDoubtful(c, s))
        return false;
    const PacketCandidate* following = FirstAhead(s);
    if (following && LooksFurther(s, following->timestamp)) return false;
    if (c.version == 0 &&
        (FlagsBeyondPackets(c.byte11) || GroupUnlikeStream(c.byte10, s, following)))
        return false;
    if (InsideBlock(c, c.timestamp, s, following) ||
        (copies_.MayCopyKept(c) && copies_.DuplicateOf(c, true)))
        return false;
    for (size_t i = 0; i < streams_.Count(); ++i)
        if (&streams_.At(i) != &s && !LookMarksNothing(streams_.At(i))) return false;
    return true;
}

// Far past the duration the headers give its stream, as are the packets of its stream ahead (a
// few, or those left where another file's run of them goes on): a time or two a flipped bit put
// there is not enough.
bool PacketWalker::RunPastDuration(const PacketCandidate& c, const StreamState& s) {
    if (!PastDuration(s, c.timestamp)) return false;
    bool runOn =
        lastForeign_ && lastForeign_->first == c.stream && PastDuration(s, lastForeign_->second);
    int past = 0;
    bool returns = false;
    EachAhead<false>(c.stream, [&](const PacketCandidate& a, bool copy) {
        if (copy) return true;
        returns = !PastDuration(s, a.timestamp);
        return !returns && ++past < kAheadPackets;
    });
    if (returns || (past < kAheadPackets - 1 && !runOn)) return false;
    lastForeign_ = std::pair{c.stream, c.timestamp};
    return true;
}

// Past both the packet count and the end the DATA header gives, with that many packets kept whole
// and as they are: a cut file's data ends early, never late, and bytes inserted move its packets
// but add none, so neither alone is proof.
bool PacketWalker::PastDeclaredData(const PacketCandidate& c) const {
    return keptPackets_ >= declaredPackets_ && PastDeclaredEnd(c.offset);
}

// Not once a copy of the file's own data was seen: a restarted download holds more packets than
// the count, and copies far back the copy finder no longer remembers are kept among them.
bool PacketWalker::PastDeclaredEnd(uint64_t offset) const {
    return declaredPackets_ != 0 && offset >= declaredEnd_ && summary_.dataChunks == 1 &&
           summary_.duplicates == 0 && summary_.account.Bytes(Share::Copy) == 0;
}

bool PacketWalker::Decide(const PacketCandidate& c) {
    BackFromJump(c);
    const StreamState* claimedState = c.streamOk ? streams_.Find(c.stream) : nullptr;
    if (decisions_ == Decisions::SteadyRunsFast && claimedState && Steady(c, *claimedState)) {
        if (LeftOutAsForeign(c, true)) return false;
        ++steadyPackets_;
        Accept(c, c.stream, c.version, c.timestamp, c.byte10, c.byte11, {});
        return true;
    }
    return DecideInFull(c, claimedState);
}

// Apart from Decide, whose steady path then pays nothing for this one's frame. Every check here
// that keeps a packet as it is must hold on the steady path too: Steady asks them, and the
// walk's tests compare the two paths over damaged files.
bool PacketWalker::DecideInFull(const PacketCandidate& c, const StreamState* claimedState) {
    std::optional<Ahead> claimedAhead;
    // The next of its stream, as NextOf gives it: only another stream's copies are marked on
    // the way to where it is asked for.
    const PacketCandidate* claimedNext = nullptr;
    if (claimedState && claimedState->seen) {
        AheadOf(c.stream, claimedAhead.emplace(), &claimedNext);
        if (claimedAhead->low && LooksFurther(*claimedState, *claimedAhead->low)) {
            LookFurther(c.offset);
            AheadOf(c.stream, *claimedAhead, &claimedNext);
        }
    }
    bool inSequence = claimedAhead && !OutOfSequence(c.timestamp, *claimedState, *claimedAhead);
    // Byte for byte, damaged headers included: a copy of a mended packet is a copy too, unless
    // this one is in its place and the mended one was not.
    if (auto original = copies_.DuplicateOf(c, inSequence)) {
        ++summary_.duplicates;
        DropPacket(c, "copy of the packet at offset " + Number(*original), Share::Copy);
        return false;
    }
    if (c.damageFollows) {
        if (auto original = copies_.DamagedCopyOf(c, queue_)) {
            DropPacket(c, "damaged copy of the packet at offset " + Number(*original), Share::Copy);
            return false;
        }
    }
    if (c.streamOk && streams_.Find(c.stream)->lost) {
        auto& all = summary_.lostStreams;
        auto it = std::find_if(all.begin(), all.end(),
                               [&](const auto& l) { return l.stream == c.stream; });
        if (it == all.end()) it = all.insert(all.end(), {c.stream});
        ++it->packets;
        it->bytes += c.length;
        summary_.account.Add(c.offset, c.length, Share::Dropped);
        return false;
    }
    std::string mends;
    auto note = [&mends](const std::string& s) { mends += (mends.empty() ? "" : ", ") + s; };
    if (c.readLength != 0) note("length " + Number(c.readLength) + ", set to " + Number(c.length));

    // The stream number: one bit away from a stream that misses this very packet.
    uint16_t stream = c.stream;
    bool against = !c.streamOk;
    if (const StreamState* s = claimedState; s && s->seen) {
        against = !inSequence || (s->constant && !SizedAbout(*s, c.length) && claimedAhead->low);
    }
    std::optional<uint16_t> other;
    int fitting = 0;
    for (size_t i = 0; i < streams_.Count(); ++i) {
        uint16_t candidate = streams_.Number(i);
        if (candidate == stream || !std::has_single_bit(unsigned{candidate} ^ stream)) continue;
        if (!FillsGap(c, candidate, c.streamOk)) continue;
        // Of the other stream's constant size and not of the claimed one's.
        const StreamState* claimed = c.streamOk ? streams_.Find(stream) : nullptr;
        bool sized = Sized(streams_.At(i), c.length) && !(claimed && Sized(*claimed, c.length));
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
    } else if (LeftOutAsForeign(c, inSequence)) {
        return false;
    }
    StreamState& st = *streams_.Find(stream);
    const PacketCandidate* following =
        claimedAhead && stream == c.stream ? claimedNext : NextOf(stream);

    // The version: that of the stream's packets before and after.
    uint16_t version = c.version;
    if (VersionDoubtful(c, st)) {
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
        if (FlagsBeyondPackets(flags)) {
            note("flags " + Number(flags) + ", set to " + Number(flags & kPacketFlags));
            flags &= kPacketFlags;
        }
        if (GroupUnlikeStream(group, st, following)) {
            // Damage where its length leads too: the header is the start of that damage (a cut
            // packet run on into other data).
            if (c.damageFollows) {
                DropPacket(c, "packet group " + Number(group) + " and damage after it");
                return false;
            }
            note("packet group " + Number(group) + ", set to 0");
            group = 0;
        }
    }

    // The timestamp: one bit away from its place in the stream's sequence.
    uint32_t ts = c.timestamp;
    Ahead ahead;
    if (claimedAhead && stream == c.stream)
        ahead = *claimedAhead;
    else
        AheadOf(stream, ahead);
    // The last of its stream, damage after it, and far past the one before: its time is damaged.
    bool pastLast =
        !ahead.low && st.seen && c.damageFollows && ts > uint64_t{st.lastTs} + Margin(st);
    // Asked already where the stream is the claimed one.
    bool outOfSequence =
        claimedAhead && stream == c.stream ? !inSequence : OutOfSequence(ts, st, ahead);
    // Far past what the headers say the stream lasts, and no run of another file's: its time is
    // damaged.
    bool pastDuration = PastDuration(st, ts);
    if (pastLast || outOfSequence || pastDuration) {
        // Its original may be further ahead than the look for the next of every stream went.
        LookFurther(c.offset);
        if (auto later = copies_.SameAhead(c, queue_)) {
            ++summary_.duplicates;
            DropPacket(c, "copy of the packet at offset " + Number(*later) + ", out of place",
                       Share::Copy);
            return false;
        }
        // Of the size of another stream's packets and not of this one's: more than the time
        // is damaged.
        bool foreign = false;
        for (size_t i = 0; i < streams_.Count() && !foreign && !Sized(st, c.length); ++i)
            foreign = &streams_.At(i) != &st && Sized(streams_.At(i), c.length);
        auto mended = foreign ? std::nullopt : MendTimestamp(ts, st, ahead);
        if (mended && RunsOnFrom(stream, ts, st)) mended.reset();
        // A whole packet out of place (blocks swapped, a packet spliced in) is not altered to
        // fit: the mended time must fall where its stream misses a packet, before the next one
        // and before the lowest of those ahead (the next may be spliced in too).
        // Where the next is itself behind the stream (its time damaged too), the ones in step
        // after it say: two neighbours' times each damaged are both mended at once.
        if (mended) {
            const uint32_t to = *mended;
            const PacketCandidate* next = following;
            Ahead inStep = ahead;
            if (following && following->timestamp < st.lastTs && !st.repeatSeen)
                AheadOf(stream, inStep, &next, st.lastTs);
            uint32_t low = inStep.low ? *inStep.low : 0;
            if (!(next && FitsBetween(to, st, next->timestamp) && FitsBetween(to, st, low)))
                mended.reset();
        }
        if (!mended && !foreign && pastDuration) mended = MendPastDuration(ts, st);
        if (!mended) {
            // A whole packet whose time is near its stream's is only out of place: kept as it
            // is. One at its stream's first time, where times never repeat, is not the first
            // packet again (that would be a copy): its time is damaged.
            // Nor is one where its steady stream misses exactly one packet: that is the one,
            // unless its time fills that gap as it is.
            bool firstAgain = ts == st.firstTs && !st.repeatSeen;
            bool missedOne = following && st.typicalStep != 0 && !st.backSeen &&
                             following->timestamp > st.lastTs &&
                             FitsBetween(st.lastTs + st.typicalStep, st, following->timestamp) &&
                             following->timestamp - st.lastTs < 3 * st.typicalStep &&
                             !FitsBetween(ts, st, following->timestamp);
            if (c.Strict() && !c.damageFollows && stream == c.stream && !foreign && !firstAgain &&
                !missedOne && Near(ts, st, ahead) && !Unlike(c, st, version)) {
                Accept(c, stream, version, ts, group, flags, mends);
                return true;
            }
            DropPacket(c, "timestamp " + Number(ts) + " out of its stream's sequence");
            return false;
        }
        note("timestamp " + Number(ts) + " out of its stream's sequence, set to " +
             Number(*mended));
        ts = *mended;
    }
    // Its payload is damaged too: a later repair, where nothing damaged follows it, would take it
    // for another file's.
    if (c.damageFollows && Unlike(c, st, version)) {
        DropPacket(c, "damage after it, and its payload lacks what the payload of every packet of "
                      "its stream has");
        return false;
    }
    // Nor is one its codec does not write, whatever was mended in its header: a later repair,
    // reading it whole, would leave it out.
    if (UnlikeCodec(c, st, version)) {
        DropPacket(c, "its payload is not what its stream's codec writes");
        return false;
    }
    if (InsideBlock(c, ts, st, following)) {
        note("timestamp " + Number(ts) + ", set to " + Number(st.lastTs) +
             ", the time of the packets around it");
        ts = st.lastTs;
    }
    Accept(c, stream, version, ts, group, flags, mends);
    return true;
}

void PacketWalker::Accept(const PacketCandidate& c, uint16_t stream, uint16_t version, uint32_t ts,
                          uint8_t group, uint8_t flags, const std::string& mends) {
    // A packet before damage may be the front of one the damage cut, whose whole original
    // follows (a restart's first bytes): it is not counted.
    keptPackets_ += !c.damageFollows && mends.empty();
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
        summary_.Record({WalkEvent::Kind::Mended, c.offset, c.length, false, mends});
    } else {
        summary_.account.Add(c.offset, c.length, Share::Kept);
    }
    StreamState& s = *streams_.Find(stream);
    if (c.length >= PacketHeaderSize(version))
        LearnMarks(s.marks, PayloadStart(c, version), c.length - PacketHeaderSize(version));
    bool displaced = Displaced(stream, ts, c.offset);
    // A packet of a stream whose time does not advance (14.4) among them is of that data too.
    bool amidDisplaced = !displaced && displacedRun_ && s.typicalStep == 0;
    if (displaced || amidDisplaced) {
        s.displacedLow = std::min(s.displacedLow, ts);
        s.displacedHigh = std::max(s.displacedHigh, ts);
    }
    if (displaced || s.typicalStep != 0) displacedRun_ = displaced;
    if (!displaced) {
        if (s.seen && ts > uint64_t{s.lastTs} + kForeignBehindMs) {
            Jump jump{stream, c.offset, s};
            if (auto it = JumpOf(stream); it != jumps_.end())
                *it = jump;
            else
                jumps_.push_back(jump);
            s.jumpedFrom = s.lastTs;
        }
        Observe(s, ts, c.timestamp, version, group, c.length);
        Place(s, c.offset);
    }
    copies_.Remember(c, p, displaced || amidDisplaced);
}

// A packet of a stream back in the time its last far jump ahead skipped, not far past it in the
// file: the jump's packets were data from later in the file written over this part (too early
// in the stream for Displaced to see), and the stream's time is again what it was before them.
void PacketWalker::BackFromJump(const PacketCandidate& c) {
    if (!c.streamOk) return;
    auto it = JumpOf(c.stream);
    if (it == jumps_.end()) return;
    StreamState& s = *streams_.Find(c.stream);
    if (c.offset > it->offset + kJumpBackBytes) {
        s.jumpedFrom.reset();
        jumps_.erase(it);
        return;
    }
    const StreamState& before = it->before;
    if (!c.Strict() || uint64_t{c.timestamp} + kForeignBehindMs > s.lastTs ||
        uint64_t{c.timestamp} + kForeignBehindMs + before.maxBack < before.lastTs)
        return;
    StreamState back = before;
    back.ahead = s.ahead;
    back.firstAhead = s.firstAhead;
    back.lastAhead = s.lastAhead;
    back.notLaterAhead = s.notLaterAhead;
    back.marks = s.marks;
    back.lost = s.lost;
    back.maxTs = s.maxTs; // of the packets kept, the jump's too: their copies later are copies
    back.displacedLow = s.displacedLow;
    back.displacedHigh = s.displacedHigh;
    back.jumpedFrom.reset();
    s = back;
    jumps_.erase(it);
}

std::vector<PacketWalker::Jump>::iterator PacketWalker::JumpOf(uint16_t stream) {
    return std::find_if(jumps_.begin(), jumps_.end(),
                        [&](const Jump& j) { return j.stream == stream; });
}

// Far ahead of its stream's time and of the file's (the furthest of the streams whose time
// advances), and far from its place in the file by its stream's pace or with packets ahead
// returning to the file's time: data from later in the file written over this part. It is kept,
// being whole, but does not move its stream's time, or the file's own packets after it would
// seem out of place.
bool PacketWalker::Displaced(uint16_t stream, uint32_t ts, uint64_t offset) {
    const StreamState& s = *streams_.Find(stream);
    if (!s.seen || s.packets < kModelLearnt || ts <= uint64_t{s.lastTs} + kForeignBehindMs)
        return false;
    uint64_t clock = s.lastTs;
    for (size_t i = 0; i < streams_.Count(); ++i)
        if (streams_.At(i).seen && streams_.At(i).typicalStep != 0)
            clock = std::max<uint64_t>(clock, streams_.At(i).lastTs);
    if (ts <= clock + kForeignBehindMs) return false;
    if (FarFromPlace(s, offset, ts)) return true;
    for (const PacketCandidate& a : queue_) {
        const StreamState* t = a.streamOk ? streams_.Find(a.stream) : nullptr;
        if (t && t->seen && t->typicalStep != 0 && a.copy != 1 &&
            a.timestamp <= clock + kForeignBehindMs / 2)
            return true;
    }
    return false;
}

// Not what its stream header's codec writes, as read.
bool PacketWalker::UnlikeCodec(const PacketCandidate& c, const StreamState& s, uint16_t version) {
    uint64_t header = PacketHeaderSize(version);
    if (c.length < header) return false;
    auto payload = static_cast<uint32_t>(c.length - header);
    std::span<const uint8_t> start = PayloadStart(c, version);
    return !WrittenByCodec(s.marks.codec, start, payload);
}

// Unlike the payload of every packet of its stream kept (once enough are), as read.
bool PacketWalker::Unlike(const PacketCandidate& c, const StreamState& s, uint16_t version) {
    uint64_t header = PacketHeaderSize(version);
    return c.Strict() && c.readLength == 0 && c.length >= header &&
           LacksMark(s.marks, PayloadStart(c, version), static_cast<uint32_t>(c.length - header),
                     kModelLearnt);
}

std::span<const uint8_t> PacketWalker::PayloadStart(const PacketCandidate& c, uint16_t version) {
    uint64_t header = PacketHeaderSize(version);
    return window_.At(c.offset + header, std::min<uint64_t>(kMarkBytes, c.length - header));
}

void PacketWalker::DropPacket(const PacketCandidate& c, const std::string& reason, Share share) {
    summary_.Record({WalkEvent::Kind::Packet, c.offset, c.length, false, reason}, share);
}

void PacketWalker::NameUnclaimed(uint64_t upTo) {
    if (summary_.account.SettledTo(upTo)) return;
    std::vector<ByteRange> unclaimed = summary_.account.Settle(upTo);
    for (ByteRange& r : unclaimed)
        r.zeros = AllZero(window_, r.offset, r.offset + r.size);
    summary_.RecordUnclaimed(unclaimed);
}

bool PacketWalker::Segment() {
    auto c = segmenter_.Next();
    if (!c) return false;
    ++summary_.found;
    uint64_t number = frontNumber_ + queue_.size();
    queue_.push_back(*c);
    if (c->streamOk) {
        StreamState& s = *streams_.Find(c->stream);
        if (s.ahead > 0) {
            PacketCandidate& last = queue_[static_cast<size_t>(s.lastAhead - frontNumber_)];
            last.toNextOfStream = static_cast<uint32_t>(number - s.lastAhead);
            last.nextNotLater = c->timestamp <= last.timestamp;
            s.notLaterAhead += last.nextNotLater;
        } else {
            s.firstAhead = number;
        }
        s.lastAhead = number;
        ++s.ahead;
    }
    return true;
}

} // namespace rmff

#include "tools/rmff/read/packet_segmenter.h"

#include "tools/rmff/format/big_endian.h"
#include "tools/rmff/format/object_id.h"
#include "tools/rmff/format/objects.h"
#include "tools/rmff/read/packet_header.h"
#include "tools/rmff/read/packet_info.h"
#include "tools/rmff/read/zero_tail.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>

namespace rmff {
namespace {

// Zero runs too short to hold a packet header are padding (ffmpeg ends files with 8 zero bytes).
constexpr uint64_t kPadding = kPacketHeaderV0;
// A packet may end in this many zero bytes where a zero-filled tail starts; more, and it is
// taken for a packet that the zero fill cut off.
constexpr uint64_t kTrailingZeros = 8;
// After damage, a stream's packets are not looked for further back than this behind the last
// one kept: what lies further back is a copy of earlier data, or junk.
constexpr int64_t kResyncBackMs = 2'000;
// Packets of a stream kept before its one size rules out a header of another size.
constexpr uint32_t kSizeKnown = 16;
// Packets of a stream kept, each with its own size in its payload, before a payload's own size
// is taken for proof of its packet's length: one is enough, as a chance match of the two copies
// and the size is about 1 in 2^30.
constexpr uint32_t kOwnSizeKnown = 1;
// Consecutive plausible headers needed to trust a position after damage.
constexpr int kChainLength = 3;
constexpr size_t kScanChunk = 64 * 1024;
// Bytes a packet may have lost for the next one to be looked for just before where it leads.
constexpr uint64_t kLostBytes = 16;

const char* const kEndIds[] = {kDataId, kIndexId, kMetadataId, kMetadataEndId, kId3Id};
constexpr uint64_t kId3Size = 128;
constexpr uint64_t kMetadataEndSize = 12;
// Consecutive INDX objects checked behind a first one; a longer run is taken as it is.
constexpr int kIndexObjectsChecked = 256;

} // namespace

PacketSegmenter::PacketSegmenter(Window& window, uint64_t dataStart, const StreamTable& streams,
                                 WalkSummary& summary)
    : window_(window), streams_(streams), summary_(summary), fileEnd_(window.Size()),
      zeroStart_(EndBeforeZeros(window)), pos_(dataStart), headerSize_(dataStart) {
    // The packets the first DATA header announces, when it is there.
    if (dataStart >= kDataHeaderSize) {
        DataFields data;
        if (ParseDataHeader(window_.At(dataStart - kDataHeaderSize, kDataHeaderSize), data))
            summary_.announced = data.packets;
    }
}

PacketCandidate PacketSegmenter::Parse(uint64_t pos) {
    PacketCandidate c;
    ParseInto(pos, c);
    return c;
}

// In place: a header read by narrow stores and then copied whole waits for the stores.
void PacketSegmenter::ParseInto(uint64_t pos, PacketCandidate& c) {
    auto b = window_.At(pos, 13);
    ReadPacketHeaderInto(b, pos, &streams_, c);
    if (b.size() < (c.versionOk ? PacketHeaderSize(c.version) : kPacketHeaderV0)) return;
    c.fit = !c.lengthOk ? Fit::Bad : Fits(pos, c.length) ? Fit::Good : Fit::PastEnd;
}

// The header at `pos` as Links read it (one whose length fits), where EndsAt found no object
// there; nullptr where it has not. Each header of a run is read once, where the length before
// leads: the next two packets' links and Find ask for it again. Both answers depend on the
// bytes alone.
const PacketCandidate* PacketSegmenter::KnownAt(uint64_t pos) const {
    for (uint8_t slot : knownSlots_)
        if (const PacketCandidate& k = known_[slot]; k.offset == pos && k.fit == Fit::Good)
            return &k;
    return nullptr;
}

// Read into the spare place; one whose length fits takes the place of the one read earlier of
// the two, which becomes the spare. Valid until the next call.
const PacketCandidate& PacketSegmenter::ReadToKnow(uint64_t pos) {
    PacketCandidate& c = known_[spareSlot_];
    ParseInto(pos, c);
    if (c.fit == Fit::Good) {
        uint8_t& older = known_[knownSlots_[0]].offset <= known_[knownSlots_[1]].offset
                             ? knownSlots_[0]
                             : knownSlots_[1];
        std::swap(older, spareSlot_);
    }
    return c;
}

bool PacketSegmenter::Fits(uint64_t pos, uint64_t length) const {
    uint64_t end = pos + length;
    if (end <= zeroStart_) return true;
    return end <= fileEnd_ && (end - zeroStart_ < kTrailingZeros || fileEnd_ - end < kPadding);
}

// A drop before a packet is listed before the packet goes on, so that what lies before it is
// settled.
std::optional<PacketCandidate> PacketSegmenter::Next() {
    std::optional<PacketCandidate> c = Find();
    FlushDropped();
    if (c) Learn(*c);
    return c;
}

std::optional<PacketCandidate> PacketSegmenter::Find() {
    while (!done_) {
        if (pos_ >= zeroStart_) {
            Finish(DataEnd::EndOfFile);
            break;
        }
        // Where the length before led, the header is read and no object starts: EndsAt found
        // none of those the checks below look for.
        const PacketCandidate* known = KnownAt(pos_);
        if (!known) {
            // A copy: the checks below may refill the window.
            std::array<uint8_t, 4> idBytes{};
            auto shown = window_.At(pos_, 4);
            std::copy(shown.begin(), shown.end(), idBytes.begin());
            std::span<const uint8_t> id(idBytes.data(), shown.size());
            if (uint64_t start = 0; FileHeaderAfterPadding(pos_, start)) {
                if (StartsAgain(start)) continue;
                break;
            }
            if (HasId(id, kDataId) && DataObjectAt(pos_)) {
                summary_.account.Add(pos_, kDataHeaderSize, Share::Kept);
                pos_ += kDataHeaderSize;
                ++summary_.dataChunks;
                summary_.announced += lastAnnounced_;
                confirmed_ = true;
                continue;
            }
            if (HasId(id, kIndexId) && IndexObjectAt(pos_)) {
                // Writers may put an index between DATA objects: the data goes on after it.
                if (auto data = DataAfterIndex(pos_)) {
                    summary_.account.Add(pos_, *data - pos_, Share::Kept); // rebuilt
                    pos_ = *data;
                    continue;
                }
                Finish(DataEnd::Index);
                break;
            }
            if ((HasId(id, kMetadataId) || HasId(id, kMetadataEndId) || HasId(id, kId3Id)) &&
                TailObjectAt(pos_)) {
                Finish(DataEnd::Metadata);
                break;
            }
        }
        PacketCandidate c = known ? *known : Parse(pos_);
        bool usable =
            c.fit == Fit::Good && (c.Strict() || (confirmed_ && Near(c) && !OffItsSize(c)));
        if (usable) {
            uint64_t next = pos_ + c.length;
            if (c.Strict() && confirmed_ && (SwallowsPackets(c) || SwallowsChain(c))) {
                if (CopiedBefore(c)) continue;
                return c;
            }
            if (Links(next)) {
                pos_ = next;
                confirmed_ = true;
                if (CopiedBefore(c)) continue;
                return c;
            }
            // Damage follows. The packet is whole unless its own length is what is wrong: the
            // next packets then start inside it, or where a changed bit of the length leads.
            // Where damage already began, a header that leads to more damage is taken for part
            // of it.
            if (c.Strict() && confirmed_) {
                auto resume = Resync(pos_ + 1);
                bool tooLong = resume && *resume < next;
                if (resume && MendLength(c, *resume)) {
                    if (CopiedBefore(c)) continue;
                    return c;
                }
                if (!tooLong && resume && LengthDamaged(c, *resume)) {
                    Drop(pos_, *resume, "damaged packet length");
                    pos_ = *resume;
                    confirmed_ = true;
                    continue;
                }
                // A packet that ends in zeros running on into the damage was zero-filled too.
                bool zeroFilled = next >= kTrailingZeros && AllZero(next - kTrailingZeros, next) &&
                                  AllZero(next, std::min(next + kPacketHeaderV0, zeroStart_));
                if (!tooLong && zeroFilled) {
                    Drop(pos_, next);
                    pos_ = next;
                    confirmed_ = false;
                    continue;
                }
                // A packet that lost a few bytes leads just past the next one, which starts
                // a little before.
                if (auto early = !tooLong ? HeaderJustBefore(c, next, resume) : std::nullopt) {
                    c.damageFollows = true;
                    pos_ = *early;
                    confirmed_ = true;
                    if (CopiedBefore(c)) continue;
                    return c;
                }
                if (!tooLong) {
                    // A header there whose length reaches the resumption is where damage
                    // begins inside a packet, as is one whose own length is what is damaged;
                    // any other is part of the damage.
                    PacketCandidate after = Parse(next);
                    bool nextReal = (Links(next, 1) && (!resume || *resume == next ||
                                                        *resume >= next + after.length)) ||
                                    (resume && after.Strict() && after.fit != Fit::Bad &&
                                     ConstantSize(after, *resume));
                    c.damageFollows = !nextReal;
                    pos_ = next;
                    confirmed_ = nextReal;
                    if (CopiedBefore(c)) continue;
                    return c;
                }
            }
        }
        if (auto resume = Resync(pos_ + 1)) {
            if (c.fit == Fit::PastEnd && c.Strict() && confirmed_ && MendLength(c, *resume)) {
                if (CopiedBefore(c)) continue;
                return c;
            }
            bool restart = FileHeaderAt(*resume);
            // The writer's padding before an object that ends the data is no damage.
            if (*resume - pos_ < kPadding && AllZero(pos_, *resume) && !restart &&
                EndsAt(*resume, true)) {
                summary_.account.Add(pos_, *resume - pos_, Share::Kept);
                pos_ = *resume;
                continue;
            }
            Drop(pos_, *resume,
                 restart && c.fit != Fit::Bad && c.Strict()
                     ? "packet cut off where the file starts again"
                     : "");
            if (restart) cutByRestart_ = pos_;
            pos_ = *resume;
            confirmed_ = true;
            continue;
        }
        // A length past the end where the size the payload gives leads to the end of the data:
        // the length is damaged, not the packet cut off.
        if (c.fit == Fit::PastEnd && c.Strict() && confirmed_) {
            auto own = OwnLength(c);
            if (own && *own >= PacketHeaderSize(c.version) && *own < c.length &&
                Links(pos_ + *own)) {
                TakeAtLength(c, static_cast<uint16_t>(*own));
                if (CopiedBefore(c)) continue;
                return c;
            }
        }
        if (c.fit == Fit::PastEnd && c.Strict()) {
            FlushDropped();
            summary_.cutPacket = ByteRange{pos_, zeroStart_ - pos_, false};
            summary_.account.Add(pos_, zeroStart_ - pos_, Share::Dropped);
        } else {
            Drop(pos_, zeroStart_);
        }
        Finish(DataEnd::EndOfFile);
    }
    return std::nullopt;
}

// What a packet's length leads to parses: the end of the data, an object that checks out, the
// packet cut off by the end of the file, or a header (plausible, or with one damaged field) whose
// own length leads on to a plausible one. One plausible header alone is not enough: a payload
// that ends in zeros makes one a few bytes before the real next header.
bool PacketSegmenter::Links(uint64_t pos, int depth) {
    if (pos >= zeroStart_) return true;
    const PacketCandidate* known = KnownAt(pos);
    if (!known) {
        if (EndsAt(pos, false)) return true;
        known = &ReadToKnow(pos);
    }
    const PacketCandidate& c = *known;
    if (c.Strict() && c.fit == Fit::PastEnd) return !Resync(pos + 1);
    if (c.fit != Fit::Good) return PaddingBeforeEnd(pos);
    // A header with one damaged field counts where a plausible one follows it.
    if (depth <= 1) return c.Strict() || (Near(c) && Links(pos + c.length, 1));
    return (c.Strict() || Near(c)) && Links(pos + c.length, depth - 1);
}

// Fewer zero bytes than make padding, then an object that ends the data: the writer's padding
// (ffmpeg ends its data with 8 zero bytes, before a tag appended to the file too).
bool PacketSegmenter::PaddingBeforeEnd(uint64_t pos) {
    auto b = window_.At(pos, kPadding);
    size_t zeros = 0;
    while (zeros < b.size() && b[zeros] == 0)
        ++zeros;
    return zeros > 0 && zeros < b.size() && EndsAt(pos + zeros, true);
}

// A header with one damaged field: a version a flipped bit away from 0 or 1, a stream number
// that names no stream, or flags with bits no packet has.
bool PacketSegmenter::Near(const PacketCandidate& c) const {
    if (!c.lengthOk || c.BadFields() != 1) return false;
    return c.versionOk || std::popcount(unsigned{c.version}) == 1 ||
           std::popcount(unsigned{c.version} ^ 1u) == 1;
}

bool PacketSegmenter::OffItsSize(const PacketCandidate& c) const {
    const StreamState* s = c.streamOk ? streams_.Find(c.stream) : nullptr;
    return s && s->constant && !SizedAbout(*s, c.length);
}

bool PacketSegmenter::EndsAt(uint64_t pos, bool deep) {
    if (uint64_t start = 0; FileHeaderAfterPadding(pos, start)) return true;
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
bool PacketSegmenter::DataObjectAt(uint64_t pos) {
    auto b = window_.At(pos, kDataHeaderSize);
    if (b.size() < kDataHeaderSize || !HasId(b, kDataId) || GetU16(b.data() + 8) != 0) return false;
    uint32_t announced = GetU32(b.data() + 10);
    uint64_t after = pos + kDataHeaderSize;
    if (!Links(after, 2) && !(Parse(after).Strict() && Parse(after).fit == Fit::Good)) return false;
    lastAnnounced_ = announced;
    return true;
}

// An INDX object whose first record is plausible, followed by another index object, a metadata
// tail or the end of the file; or one cut off by the end. Where its size and record count
// disagree, the one that leads to such an end is taken.
bool PacketSegmenter::IndexObjectAt(uint64_t pos) {
    for (int checked = 0; checked < kIndexObjectsChecked; ++checked) {
        auto b = window_.At(pos, kIndexHeaderSize + 2);
        if (!HasId(b, kIndexId)) return false;
        if (b.size() < kIndexHeaderSize) return pos + b.size() >= fileEnd_;
        if (GetU16(b.data() + 8) != 0) return false;
        uint64_t size = GetU32(b.data() + 4);
        uint64_t byCount = kIndexHeaderSize + uint64_t{GetU32(b.data() + 10)} * kIndexRecordSize;
        if (size != byCount) {
            if (!IndexEndsAt(pos, size)) {
                if (!IndexEndsAt(pos, byCount)) return false;
                size = byCount;
            }
        }
        if (size > kIndexHeaderSize && b.size() >= kIndexHeaderSize + 2 &&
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

// An index of `size` bytes at `pos` holds whole records and ends where an index can end.
bool PacketSegmenter::IndexEndsAt(uint64_t pos, uint64_t size) {
    if (size < kIndexHeaderSize || (size - kIndexHeaderSize) % kIndexRecordSize != 0) return false;
    uint64_t end = pos + size;
    if (end >= zeroStart_) return end <= fileEnd_;
    return HasId(window_.At(end, 4), kIndexId) || TailObjectAt(end) || EndsAt(end, false);
}

// The DATA object, or the start of the file again, that follows the run of INDX objects at `pos`,
// when one does.
std::optional<uint64_t> PacketSegmenter::DataAfterIndex(uint64_t pos) {
    for (int checked = 0; checked < kIndexObjectsChecked; ++checked) {
        auto b = window_.At(pos, kIndexHeaderSize);
        if (b.size() < kIndexHeaderSize || !HasId(b, kIndexId)) break;
        pos += GetU32(b.data() + 4);
        if (pos >= zeroStart_) break;
        if (uint64_t start = 0; FileHeaderAfterPadding(pos, start)) return pos;
        auto next = window_.At(pos, 4);
        if (HasId(next, kDataId)) {
            if (DataObjectAt(pos)) return pos;
            break;
        }
    }
    return std::nullopt;
}

// RMMD with its RJMD tag (followed by RMJE, an ID3v1 tag or the end), RMJE (followed by a tag
// or the end) or a TAG that ends the file.
bool PacketSegmenter::TailObjectAt(uint64_t pos) {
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

bool PacketSegmenter::ResyncPlausible(const PacketCandidate& c,
                                      std::optional<uint32_t> previous) const {
    const StreamState* s = streams_.Find(c.stream);
    // A packet at the one time every packet of its stream has (14.4 audio) is behind any other
    // stream's.
    bool oneTime = s && s->seen && s->repeatSeen && s->typicalStep == 0 && c.timestamp == s->lastTs;
    if (previous && !oneTime && int64_t{c.timestamp} - int64_t{*previous} < -kMaxBackStepMs)
        return false;
    if (!s || !s->seen) return true;
    // Far ahead of its place in the file by its stream's pace: a header inside a payload.
    if (c.timestamp > s->lastTs && FarFromPlace(*s, c.offset, c.timestamp)) return false;
    // Back in the time its last far jump ahead skipped: the jump may be data written over this
    // part from later in the file.
    if (s->jumpedFrom && c.timestamp < s->lastTs &&
        int64_t{c.timestamp} + kResyncBackMs >= int64_t{*s->jumpedFrom})
        return true;
    return int64_t{c.timestamp} + kResyncBackMs >= int64_t{s->lastTs};
}

// Where the next packet starts when `c` lost up to kLostBytes bytes: a plausible header there
// whose length leads to another, and not over where the file starts again.
std::optional<uint64_t> PacketSegmenter::HeaderJustBefore(const PacketCandidate& c, uint64_t next,
                                                          std::optional<uint64_t> resume) {
    uint64_t restart = resume && FileHeaderAt(*resume) ? *resume : UINT64_MAX;
    uint64_t first =
        std::max(c.offset + PacketHeaderSize(c.version), next - std::min(next, kLostBytes));
    for (uint64_t q = next; q-- > first;) {
        PacketCandidate h = Parse(q);
        if (!h.Strict() || h.fit != Fit::Good || !ResyncPlausible(h, c.timestamp)) continue;
        // Nor one of a size no packet of its stream has: bytes of a payload.
        const StreamState* s = streams_.Find(h.stream);
        if (s && s->constant && s->packets >= kSizeKnown && !SizedAbout(*s, h.length)) continue;
        uint64_t after = q + h.length;
        if (after > restart) continue;
        PacketCandidate n = Parse(after);
        if (after >= zeroStart_ || EndsAt(after, false) || (n.Strict() && n.fit != Fit::Bad))
            return q;
    }
    return std::nullopt;
}

// A file header: ".RMF" of one of its two sizes and versions, followed by a header object.
bool PacketSegmenter::FileHeaderAt(uint64_t pos) {
    auto b = window_.At(pos, kObjectPrefixSize);
    if (b.size() < kObjectPrefixSize || !HasId(b, kFileId)) return false;
    uint32_t size = GetU32(b.data() + 4);
    if ((size != 16 && size != 18) || GetU16(b.data() + 8) > 1) return false;
    auto next = window_.At(pos + size, 4);
    return HasId(next, kPropertiesId) || HasId(next, kMediaId) || HasId(next, "CONT");
}

// A file header at `pos`, or behind fewer zero bytes than make padding (ffmpeg ends its files
// with 8): where it starts. Asked at every packet, so its answer comes without an optional
// (whose return costs a stall).
bool PacketSegmenter::FileHeaderAfterPadding(uint64_t pos, uint64_t& start) {
    auto b = window_.At(pos, kPadding + 4);
    size_t zeros = 0;
    while (zeros < kPadding && zeros < b.size() && b[zeros] == 0)
        ++zeros;
    // Most bytes there are no file header's first.
    if (zeros == kPadding || zeros == b.size() || b[zeros] != kFileId[0] ||
        !FileHeaderAt(pos + zeros))
        return false;
    start = pos + zeros;
    return true;
}

// The file starts again at `start`. The same header is the same file again (a restarted
// download, or the file joined to itself): what repeats the copy walked so far is left out, and
// the walk goes on where that copy stopped. Another header is another file: its packets belong
// to none of this file's streams. Returns false when the walk ends there.
bool PacketSegmenter::StartsAgain(uint64_t start) {
    FlushDropped();
    bool same = start + headerSize_ <= fileEnd_ && SameBytes(start, 0, headerSize_) == headerSize_;
    if (!same) {
        summary_.Record({WalkEvent::Kind::Skipped, start, zeroStart_ - start, false,
                         "another RealMedia file, joined here: its packets belong to none of "
                         "this file's streams"},
                        Share::Foreign);
        pos_ = zeroStart_;
        Finish(DataEnd::EndOfFile);
        return false;
    }
    // Where the packets of the copy walked so far stop, from its start: the zero bytes before
    // the header may be the start of a packet the restart cut off.
    uint64_t walked = (cutByRestart_ ? *cutByRestart_ : pos_) - copyStart_;
    uint64_t resume = start + headerSize_;
    if (SameBytes(start, copyStart_, std::min(walked, fileEnd_ - start)) >= walked) {
        resume = start + walked;
    } else {
        copiedFrom_ = resume;
        copiedTo_ = start + walked;
        copiedDelta_ = start - copyStart_;
    }
    summary_.Record({WalkEvent::Kind::Skipped, start, resume - start, false,
                     "the file again from its start (a restarted download, or the file joined "
                     "to itself)"},
                    Share::Copy);
    copyStart_ = start;
    cutByRestart_.reset();
    pos_ = resume;
    confirmed_ = true;
    return true;
}

// How many bytes at `a` and at `b` are the same, up to `most`.
uint64_t PacketSegmenter::SameBytes(uint64_t a, uint64_t b, uint64_t most) {
    uint64_t same = 0;
    while (same < most) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(kScanChunk, most - same));
        auto x = window_.At(b + same, n);
        compare_.assign(x.begin(), x.end());
        auto y = window_.At(a + same, compare_.size());
        size_t equal = static_cast<size_t>(
            std::mismatch(y.begin(), y.end(), compare_.begin(), compare_.end()).first - y.begin());
        same += equal;
        if (equal < n) break;
    }
    return same;
}

// A packet of a copy that equals the packet at its place in the copy before (a mended length
// compared as mended): left out.
bool PacketSegmenter::CopiedBefore(const PacketCandidate& c) {
    if (c.offset < copiedFrom_ || c.offset + c.length > copiedTo_) return false;
    uint64_t original = c.offset - copiedDelta_;
    if (c.readLength == 0) {
        if (SameBytes(c.offset, original, c.length) < c.length) return false;
    } else {
        auto length = window_.At(original + 2, 2);
        bool sameLength = length.size() == 2 && GetU16(length.data()) == c.length;
        if (!sameLength || SameBytes(c.offset, original, 2) < 2 ||
            SameBytes(c.offset + 4, original + 4, c.length - 4u) < c.length - 4u)
            return false;
    }
    ++summary_.duplicates;
    summary_.Record({WalkEvent::Kind::Packet, c.offset, c.length, false,
                     "copy of the packet at offset " + std::to_string(original)},
                    Share::Copy);
    return true;
}

bool PacketSegmenter::ChainAt(uint64_t pos, bool bridge) {
    PacketCandidate c = Parse(pos);
    if (!c.Strict() || c.fit != Fit::Good || !ResyncPlausible(c, std::nullopt)) return false;
    bool bridged = false;
    for (int k = 1; k < kChainLength; ++k) {
        uint64_t next = c.offset + c.length;
        if (next >= zeroStart_ || EndsAt(next, false)) return true;
        PacketCandidate previous = c;
        c = Parse(next);
        // A few bytes inserted after a whole packet: the next header follows just after them
        // (after the first of the chain too, once, where both packets' payloads are beyond
        // doubt their stream's).
        bool early = k == 1 && !c.Strict() && SurelyOwn(previous);
        bool bridgeHere = bridge && !bridged && (k == kChainLength - 1 || early);
        auto found = [&] {
            return c.Strict() && c.fit != Fit::Bad && ResyncPlausible(c, previous.timestamp);
        };
        for (uint64_t d = 1; d <= kLostBytes && !found() && bridgeHere; ++d) {
            c = Parse(next + d);
            bridged = true;
        }
        if (early && bridged && !SurelyOwn(c)) return false;
        if (!c.Strict() || !ResyncPlausible(c, previous.timestamp)) {
            // Packets of a stream of one size may run into one damaged header: a chain goes on
            // past it at that size.
            const StreamState* s = streams_.Find(previous.stream);
            return bridge && k == kChainLength - 1 && s && Sized(*s, previous.length) &&
                   ChainAt(next + previous.length, false);
        }
        if (c.fit == Fit::PastEnd) return true;
    }
    return true;
}

// A packet its stream's header vouches for: one byte-swapped AC-3 frame at the header's rate, a
// RealVideo frame packed with its own size, or whole 14.4 frames (whose every packet is alike).
bool PacketSegmenter::SurelyOwn(const PacketCandidate& c) {
    if (!c.Strict()) return false;
    const PayloadMarks& m = *MarksOf(c.stream);
    uint64_t header = PacketHeaderSize(c.version);
    auto payload = static_cast<uint32_t>(c.length - header);
    auto start = window_.At(c.offset + header, kMarkBytes);
    if (!WrittenByCodec(m.codec, start, payload)) return false;
    if (m.codec.kind == CodecShape::Kind::Ra144) return true;
    bool ownSize =
        m.codec.kind == CodecShape::Kind::Ac3 || m.codec.kind == CodecShape::Kind::RealVideo;
    return ownSize && OwnPayloadSize(m, start, 0) == payload;
}

bool PacketSegmenter::ResumesAt(uint64_t pos) {
    auto id = window_.At(pos, 4);
    if (HasId(id, kFileId)) return FileHeaderAt(pos);
    if (HasId(id, kDataId)) return DataObjectAt(pos);
    if (HasId(id, kIndexId)) return IndexObjectAt(pos);
    if (HasId(id, kMetadataId) || HasId(id, kMetadataEndId) || HasId(id, kId3Id))
        return TailObjectAt(pos);
    return ChainAt(pos);
}

std::optional<uint64_t> PacketSegmenter::Resync(uint64_t from) {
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
                candidate =
                    i + 4 > n || (chunk[i + 1] <= 1 && GetU16(&chunk[i + 2]) >= kPacketHeaderV0);
            else
                candidate = c == 'D' || c == 'I' || c == 'R' || c == 'T' || c == '.';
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

// An object id where the length leads is an end marker that starts nothing: the packet before
// it is whole.
bool PacketSegmenter::LeadsToEndId(const PacketCandidate& c) {
    auto id = window_.At(c.offset + c.length, 4);
    for (const char* end : kEndIds)
        if (HasId(id, end)) return true;
    return false;
}

// In a stream whose packets all have one size, a length of another size whose packet the next
// ones follow at that size: the length is damaged and the packet whole. The size it has.
std::optional<uint16_t> PacketSegmenter::ConstantSize(const PacketCandidate& c, uint64_t resume) {
    const StreamState* s = streams_.Find(c.stream);
    uint64_t real = resume - c.offset;
    if (!s || real > UINT16_MAX || OfOneSize(*s, c.length) ||
        !OfOneSize(*s, static_cast<uint16_t>(real)) || LeadsToEndId(c))
        return std::nullopt;
    return static_cast<uint16_t>(real);
}

// In a stream whose packets all have one size, a longer length whose packet the next ones follow
// at that size: the length is damaged, and would swallow whole packets. Takes `c` at that size.
bool PacketSegmenter::SwallowsPackets(PacketCandidate& c) {
    const StreamState* s = streams_.Find(c.stream);
    if (!s || !s->constant || Sized(*s, c.length)) return false;
    std::optional<uint16_t> found;
    for (uint16_t size : s->sizes) {
        if (size == 0 || size >= c.length || (found && *found == size)) continue;
        if (!ChainAt(c.offset + size)) continue;
        if (found) return false; // either size would do
        found = size;
    }
    if (!found) return false;
    TakeAtLength(c, *found);
    return true;
}

// The packet length that its payload gives, where every payload of its stream gave its own.
std::optional<uint64_t> PacketSegmenter::OwnLength(const PacketCandidate& c) {
    PayloadMarks* m = c.streamOk && c.versionOk ? MarksOf(c.stream) : nullptr;
    if (!m) return std::nullopt;
    uint64_t header = PacketHeaderSize(c.version);
    auto own = OwnPayloadSize(*m, window_.At(c.offset + header, kMarkBytes), kOwnSizeKnown);
    if (!own) return std::nullopt;
    return header + *own;
}

// A length one flipped bit too long early in its stream, before its sizes are known: it would
// swallow whole packets of its stream, a chain of them that ends where it ends. Takes `c` at the
// length that bit gives; of several, the shortest (whose chain holds the others').
bool PacketSegmenter::SwallowsChain(PacketCandidate& c) {
    const StreamState* s = streams_.Find(c.stream);
    if (!s || s->packets >= kSizeKnown) return false;
    uint64_t end = c.offset + c.length;
    std::optional<uint16_t> found;
    for (unsigned bit = 0; bit < 16; ++bit) {
        auto real = static_cast<uint16_t>(c.length ^ (1u << bit));
        if (real >= c.length || real < PacketHeaderSize(c.version)) continue;
        uint64_t pos = c.offset + real;
        uint32_t previous = c.timestamp;
        while (pos < end) {
            PacketCandidate h = Parse(pos);
            if (!h.Strict() || h.stream != c.stream || h.fit != Fit::Good || pos + h.length > end ||
                !ResyncPlausible(h, previous))
                break;
            previous = h.timestamp;
            pos += h.length;
        }
        if (pos == end && (!found || real < *found)) found = real;
    }
    if (!found) return false;
    TakeAtLength(c, *found);
    return true;
}

PayloadMarks* PacketSegmenter::MarksOf(uint16_t stream) {
    for (auto& [number, marks] : marks_)
        if (number == stream) return &marks;
    PayloadMarks fresh;
    if (const StreamState* s = streams_.Find(stream)) fresh.codec = s->marks.codec;
    return &marks_.emplace_back(stream, fresh).second;
}

// Learns from a packet found whole: plausible, its length as read, no damage where it leads.
void PacketSegmenter::Learn(const PacketCandidate& c) {
    if (!c.Strict() || c.readLength != 0 || c.damageFollows) return;
    uint64_t header = PacketHeaderSize(c.version);
    LearnMarks(*MarksOf(c.stream),
               window_.At(c.offset + header, std::min<uint64_t>(kMarkBytes, c.length - header)),
               static_cast<uint32_t>(c.length - header));
}

// Takes `c` with the size its stream's packets have, or the one its payload gives, where that is
// where the next ones follow.
bool PacketSegmenter::MendLength(PacketCandidate& c, uint64_t resume) {
    std::optional<uint16_t> size = ConstantSize(c, resume);
    uint64_t real = resume - c.offset;
    if (!size && real <= UINT16_MAX && real != c.length && !LeadsToEndId(c) && OwnLength(c) == real)
        size = static_cast<uint16_t>(real);
    if (!size) return false;
    TakeAtLength(c, *size);
    return true;
}

// Takes `c` at a mended length, the next packet where it then leads.
void PacketSegmenter::TakeAtLength(PacketCandidate& c, uint16_t length) {
    c.readLength = c.length;
    c.length = length;
    c.fit = Fit::Good;
    pos_ = c.offset + length;
    confirmed_ = true;
}

// The header's length is what damage changed: the next packets start where a single flipped
// bit of the length or one byte of it zeroed would have led.
bool PacketSegmenter::LengthDamaged(const PacketCandidate& c, uint64_t resume) {
    uint64_t real = resume - c.offset;
    if (real > UINT16_MAX || real < PacketHeaderSize(c.version) || real == c.length ||
        LeadsToEndId(c))
        return false;
    if (const StreamState* s = streams_.Find(c.stream); s && s->constant) return false;
    // Where the payload gives the packet's length, the length read is no damage; nor where its
    // codec takes the length read and not the one the damage would give (14.4's whole frames).
    if (OwnLength(c) == c.length) return false;
    const CodecShape& codec = MarksOf(c.stream)->codec;
    uint64_t header = PacketHeaderSize(c.version);
    auto start = window_.At(c.offset + header, kMarkBytes);
    if (FitsCodec(codec, start, static_cast<uint32_t>(c.length - header)) &&
        !FitsCodec(codec, start, static_cast<uint32_t>(real - header)))
        return false;
    // One flipped bit, or one byte of the length zeroed.
    uint64_t changed = real ^ c.length;
    if (std::popcount(changed) == 1) return true;
    return ((changed & 0xFF00) == 0 && (c.length & 0x00FF) == 0) ||
           ((changed & 0x00FF) == 0 && (c.length & 0xFF00) == 0);
}

bool PacketSegmenter::AllZero(uint64_t from, uint64_t to) {
    return rmff::AllZero(window_, from, to);
}

void PacketSegmenter::Drop(uint64_t from, uint64_t to, std::string reason) {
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

void PacketSegmenter::FlushDropped() {
    if (!pendingDrop_) return;
    summary_.Record(std::move(*pendingDrop_));
    pendingDrop_.reset();
}

void PacketSegmenter::Finish(DataEnd end) {
    FlushDropped();
    done_ = true;
    summary_.end = end;
    summary_.endOffset = pos_;
    if (end != DataEnd::EndOfFile) return;
    // The zeros after the last packet (which may end in zeros of its own); fewer than a packet
    // header are the writer's padding.
    uint64_t start = std::max(zeroStart_, std::min(pos_, fileEnd_));
    bool tail = fileEnd_ - start >= kPadding;
    if (tail) summary_.zeroTail = fileEnd_ - start;
    summary_.account.Add(start, fileEnd_ - start, tail ? Share::Dropped : Share::Kept);
}

} // namespace rmff

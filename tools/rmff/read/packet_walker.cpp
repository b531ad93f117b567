#include "tools/rmff/read/packet_walker.h"

#include "tools/rmff/format/big_endian.h"
#include "tools/rmff/format/object_id.h"
#include "tools/rmff/read/zero_tail.h"

#include <algorithm>
#include <string>

namespace rmff {
namespace {

constexpr size_t kHeaderV0 = 12;
constexpr size_t kHeaderV1 = 13;
// Zero runs too short to hold a packet header are padding (ffmpeg ends files with 8 zero bytes).
constexpr uint64_t kPadding = kHeaderV0;
// Timestamps may step back (B-frames, interleaved audio) but not by more than this. Forward
// jumps are not limited: packets that follow a long hole become neighbours once repaired, and
// a repaired file must read back the same.
constexpr int64_t kMaxBackStepMs = 10'000;
// Consecutive plausible headers needed to trust a position after damage.
constexpr int kChainLength = 3;
constexpr size_t kScanChunk = 64 * 1024;

const char* const kEndIds[] = {kDataId, kIndexId, kMetadataId, kMetadataEndId, kId3Id};

} // namespace

PacketWalker::PacketWalker(Window& window, uint64_t dataStart, std::span<const uint16_t> streams)
    : window_(window), fileEnd_(window.Size()), zeroStart_(EndBeforeZeros(window)),
      pos_(dataStart) {
    for (uint16_t s : streams)
        streams_.set(s);
}

const PacketInfo* PacketWalker::Next() {
    while (!done_) {
        if (pos_ >= zeroStart_) {
            Finish(DataEnd::EndOfFile);
            break;
        }
        auto id = window_.At(pos_, 4);
        if (HasId(id, kDataId) && DataHeaderAt(pos_)) {
            pos_ += kDataHeaderSize;
            ++summary_.dataChunks;
            continue;
        }
        if (HasId(id, kIndexId)) {
            Finish(DataEnd::Index);
            break;
        }
        if (HasId(id, kMetadataId) || HasId(id, kMetadataEndId) || HasId(id, kId3Id)) {
            Finish(DataEnd::Metadata);
            break;
        }
        PacketInfo info;
        Fit fit = Examine(pos_, previous_, info);
        PacketInfo following;
        uint64_t next = pos_ + info.length;
        if (fit == Fit::Good &&
            (EndsData(next) || Examine(next, info.timestamp, following) != Fit::Bad)) {
            FlushDropped();
            previous_ = info.timestamp;
            pos_ = next;
            current_ = info;
            return &current_;
        }
        bool zeros = false;
        if (auto resume = Resync(pos_, zeros)) {
            Drop(pos_, *resume, zeros);
            pos_ = *resume;
            continue;
        }
        if (fit == Fit::PastEnd)
            summary_.cutPacket = ByteRange{pos_, zeroStart_ - pos_, false};
        else
            Drop(pos_, zeroStart_, zeros);
        Finish(DataEnd::EndOfFile);
    }
    return nullptr;
}

std::span<const uint8_t> PacketWalker::Bytes() {
    return window_.At(current_.offset, current_.length);
}

PacketWalker::Fit PacketWalker::Examine(uint64_t pos, std::optional<uint32_t> previous,
                                        PacketInfo& out) {
    auto b = window_.At(pos, kHeaderV1);
    if (b.size() < 2) return b.empty() || b[0] == 0 ? Fit::PastEnd : Fit::Bad;
    out.offset = pos;
    out.version = GetU16(b.data());
    if (out.version > 1) return Fit::Bad;
    size_t headerSize = out.version == 0 ? kHeaderV0 : kHeaderV1;
    if (b.size() < 4) return Fit::PastEnd;
    out.length = GetU16(b.data() + 2);
    if (out.length < headerSize) return Fit::Bad;
    if (b.size() < 6) return Fit::PastEnd;
    out.stream = GetU16(b.data() + 4);
    if (!streams_.test(out.stream)) return Fit::Bad;
    if (b.size() < 10) return Fit::PastEnd;
    out.timestamp = GetU32(b.data() + 6);
    if (previous && int64_t{out.timestamp} - int64_t{*previous} < -kMaxBackStepMs) return Fit::Bad;
    if (b.size() < headerSize) return Fit::PastEnd;
    uint8_t flags = b[headerSize - 1];
    if (out.version == 0 && (flags & ~0x03) != 0) return Fit::Bad;
    // The last header byte carries the key frame bit in both versions.
    out.keyframe = (flags & 0x02) != 0;
    return Fits(pos, out.length) ? Fit::Good : Fit::PastEnd;
}

bool PacketWalker::Fits(uint64_t pos, uint64_t length) const {
    uint64_t end = pos + length;
    return end <= zeroStart_ || (end <= fileEnd_ && fileEnd_ - end < kPadding);
}

bool PacketWalker::EndsData(uint64_t pos) {
    if (pos >= zeroStart_) return true;
    auto b = window_.At(pos, 4);
    for (const char* id : kEndIds) {
        size_t n = std::min(b.size(), std::char_traits<char>::length(id));
        if (std::equal(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n), id)) return true;
    }
    return false;
}

bool PacketWalker::DataHeaderAt(uint64_t pos) {
    auto b = window_.At(pos, kDataHeaderSize);
    return b.size() == kDataHeaderSize && HasId(b, kDataId) && GetU16(b.data() + 8) == 0;
}

bool PacketWalker::IndexHeaderAt(uint64_t pos) {
    auto b = window_.At(pos, kIndexHeaderSize);
    if (!HasId(b, kIndexId)) return false;
    if (b.size() < kIndexHeaderSize) return true;
    uint64_t size = GetU32(b.data() + 4);
    uint64_t records = GetU32(b.data() + 10);
    return GetU16(b.data() + 8) == 0 && size == kIndexHeaderSize + records * kIndexRecordSize;
}

bool PacketWalker::ChainAt(uint64_t pos) {
    PacketInfo info;
    if (Examine(pos, previous_, info) != Fit::Good) return false;
    for (int k = 1; k < kChainLength; ++k) {
        uint64_t next = info.offset + info.length;
        if (EndsData(next)) return true;
        Fit fit = Examine(next, info.timestamp, info);
        if (fit != Fit::Good) return fit == Fit::PastEnd;
    }
    return true;
}

bool PacketWalker::ResumesAt(uint64_t pos) {
    auto id = window_.At(pos, 4);
    if (HasId(id, kDataId))
        return DataHeaderAt(pos) &&
               (EndsData(pos + kDataHeaderSize) || ChainAt(pos + kDataHeaderSize));
    if (HasId(id, kIndexId)) return IndexHeaderAt(pos);
    return ChainAt(pos);
}

std::optional<uint64_t> PacketWalker::Resync(uint64_t from, bool& zeros) {
    zeros = window_.At(from, 1)[0] == 0;
    uint64_t pos = from + 1;
    while (pos < zeroStart_) {
        auto chunk = window_.At(pos, kScanChunk);
        size_t n = static_cast<size_t>(std::min<uint64_t>(chunk.size(), zeroStart_ - pos));
        size_t i = 0;
        bool candidate = false;
        for (; i < n && !candidate; ++i) {
            uint8_t c = chunk[i];
            zeros = zeros && c == 0;
            if (c == 0)
                candidate = i + 4 > n || (chunk[i + 1] <= 1 && GetU16(&chunk[i + 2]) >= kHeaderV0);
            else
                candidate = c == 'D' || c == 'I';
        }
        if (!candidate) {
            pos += n;
            continue;
        }
        uint64_t at = pos + i - 1;
        if (ResumesAt(at)) return at;
        pos = at + 1;
    }
    return std::nullopt;
}

void PacketWalker::Drop(uint64_t from, uint64_t to, bool zeros) {
    if (pendingDrop_ && pendingDrop_->offset + pendingDrop_->size == from) {
        pendingDrop_->size += to - from;
        pendingDrop_->zeros = pendingDrop_->zeros && zeros;
        return;
    }
    FlushDropped();
    pendingDrop_ = ByteRange{from, to - from, zeros};
}

void PacketWalker::FlushDropped() {
    if (!pendingDrop_) return;
    ++summary_.droppedRanges;
    summary_.droppedBytes += pendingDrop_->size;
    if (summary_.dropped.size() < WalkSummary::kMaxListed)
        summary_.dropped.push_back(*pendingDrop_);
    pendingDrop_.reset();
}

void PacketWalker::Finish(DataEnd end) {
    FlushDropped();
    done_ = true;
    summary_.end = end;
    summary_.endOffset = pos_;
    if (end == DataEnd::EndOfFile && fileEnd_ - zeroStart_ >= kPadding)
        summary_.zeroTail = fileEnd_ - zeroStart_;
}

} // namespace rmff

#include "tools/rmff/write/rm_writer.h"

#include "tools/rmff/errors.h"
#include "tools/rmff/format/big_endian.h"
#include "tools/rmff/format/logical_stream.h"
#include "tools/rmff/format/object_id.h"
#include "tools/rmff/format/stream_kind.h"

#include <algorithm>
#include <array>

namespace rmff {
namespace {

// Every offset and size in the format is 32-bit.
constexpr uint64_t kMaxFileSize = UINT32_MAX;

// The fields not set here stay zero. Called twice, first with zeros to reserve the space and again
// from Finish with the real values.
std::array<uint8_t, kDataHeaderSize> DataHeader(uint32_t size, uint32_t packets) {
    std::array<uint8_t, kDataHeaderSize> b{'D', 'A', 'T', 'A'};
    PutU32(&b[4], size);
    PutU32(&b[10], packets);
    return b;
}

// One frame of a video stream, from the frame rate (16.16) of its header; 0 when none.
uint32_t FrameMs(const MediaProperties& m) {
    const std::vector<uint8_t>& t = m.typeSpecific;
    if (t.size() < 26 || !std::equal(t.begin() + 4, t.begin() + 8, "VIDO")) return 0;
    uint32_t fps = GetU32(t.data() + 22);
    return fps >= 0x10000 ? static_cast<uint32_t>(1000ull * 0x10000 / fps) : 0;
}

} // namespace

RmWriter::RmWriter(Sink& sink, Header header) : sink_(sink), header_(std::move(header)) {
    // Only physical streams get an entry, and WritePacket looks its stream up with at(), which
    // throws for a number not entered here.
    for (const auto& object : header_.objects)
        if (auto* m = std::get_if<MediaProperties>(&object); m && IsPhysical(Classify(*m)))
            stats_[m->streamNumber];
    Append(SerializeHeader(header_, 0));
    dataOffset_ = static_cast<uint32_t>(size_);
    Append(DataHeader(0, 0));
}

void RmWriter::WritePacket(const PacketInfo& packet, uint16_t stream,
                           std::span<const uint8_t> bytes) {
    // The stream of the packet before, most often: its place is kept, where the map is searched
    // for every packet.
    if (!lastStats_ || stream != lastStream_) {
        lastStats_ = &stats_.at(stream);
        lastStream_ = stream;
    }
    lastStats_->Add(packet, static_cast<uint32_t>(size_), packets_);
    if (packet.mended) {
        // The header as mended, then the payload as read.
        size_t headerSize = PacketHeaderSize(packet.version);
        std::array<uint8_t, 13> header = packet.header;
        PutU16(&header[4], stream);
        Append(std::span(header).first(headerSize));
        Append(bytes.subspan(headerSize), Kept::Yes);
    } else if (stream == packet.stream) {
        Append(bytes, Kept::Yes);
    } else {
        Append(bytes, Kept::Yes, stream);
    }
    ++packets_;
    payload_ += PayloadSize(packet);
    maxPayload_ = std::max(maxPayload_, PayloadSize(packet));
}

// Every stream with packets gets an INDX, even one without key frames: the data is then always
// followed by an object id, so payload bytes that happen to end in zeros are never taken for a
// zero-filled tail when the written file is read again.
void RmWriter::WriteIndex() {
    dataEnd_ = size_;
    std::vector<std::pair<uint16_t, const StreamStats*>> indexed;
    for (const auto& [number, stats] : stats_)
        if (stats.Packets() > 0) indexed.emplace_back(number, &stats);
    if (!indexed.empty()) indexOffset_ = static_cast<uint32_t>(size_);
    for (size_t i = 0; i < indexed.size(); ++i) {
        const auto& records = indexed[i].second->Index();
        uint64_t size = kIndexHeaderSize + records.size() * kIndexRecordSize;
        bool last = i + 1 == indexed.size();
        std::vector<uint8_t> bytes;
        // Grown by doubling, a long stream's index would take up to twice its size at the end.
        bytes.reserve(size);
        ByteWriter w(bytes);
        w.Bytes(std::span(reinterpret_cast<const uint8_t*>(kIndexId), 4));
        w.U32(static_cast<uint32_t>(size));
        w.U16(0);
        w.U32(static_cast<uint32_t>(records.size()));
        w.U16(indexed[i].first);
        w.U32(last ? 0 : static_cast<uint32_t>(size_ + size));
        for (const auto& r : records) {
            w.U16(0);
            w.U32(r.timestamp);
            w.U32(r.offset);
            w.U32(r.packetCount);
        }
        Append(bytes);
        ++indexObjects_;
    }
}

void RmWriter::AppendVerbatim(std::span<const uint8_t> bytes) {
    Append(bytes);
}

void RmWriter::Finish() {
    UpdateHeader();
    // The object count is the header's objects, the one DATA object and the index objects. This
    // overwrites the placeholder in place, so the header must serialize to the same length as in
    // the constructor.
    sink_.Overwrite(0, SerializeHeader(header_, static_cast<uint32_t>(header_.objects.size() + 1 +
                                                                      indexObjects_)));
    sink_.Overwrite(dataOffset_,
                    DataHeader(static_cast<uint32_t>(dataEnd_ - dataOffset_), packets_));
    sink_.Flush();
}

void RmWriter::Append(std::span<const uint8_t> bytes, Kept kept, std::optional<uint16_t> stream) {
    if (size_ + bytes.size() > kMaxFileSize)
        throw OutputError("the output would pass 4 GiB, more than RealMedia can address");
    if (stream)
        sink_.AppendKeptWith(bytes, 4, *stream);
    else if (kept == Kept::Yes)
        sink_.AppendKept(bytes);
    else
        sink_.Append(bytes);
    size_ += bytes.size();
}

void RmWriter::UpdateHeader() {
    FileProperties* properties = nullptr;
    uint64_t maxBitRate = 0, avgBitRate = 0;
    uint32_t preroll = 0;
    uint16_t streams = 0;
    duration_ = 0;
    for (auto& object : header_.objects) {
        if (auto* p = std::get_if<FileProperties>(&object)) properties = p;
        auto* m = std::get_if<MediaProperties>(&object);
        if (!m) continue;
        ++streams;
        StreamKind kind = Classify(*m);
        if (IsPhysical(kind)) {
            const StreamStats& s = stats_.at(m->streamNumber);
            m->duration = s.Duration(m->startTime, FrameMs(*m), m->avgBitRate);
            m->maxPacketSize = s.MaxPayload();
            m->avgPacketSize = s.AvgPayload();
            maxBitRate += m->maxBitRate;
            avgBitRate += m->avgBitRate;
            preroll = std::max(preroll, m->preroll);
            duration_ = std::max(duration_, m->duration);
        } else if (LogicalStream logical; ParseLogicalStream(m->typeSpecific, logical)) {
            std::fill(logical.dataOffsets.begin(), logical.dataOffsets.end(), dataOffset_);
            StoreLogicalStream(logical, m->typeSpecific);
        }
    }
    properties->maxBitRate = static_cast<uint32_t>(std::min<uint64_t>(maxBitRate, UINT32_MAX));
    properties->avgBitRate = static_cast<uint32_t>(std::min<uint64_t>(avgBitRate, UINT32_MAX));
    properties->maxPacketSize = maxPayload_;
    properties->avgPacketSize = packets_ ? static_cast<uint32_t>(payload_ / packets_) : 0;
    properties->numPackets = packets_;
    properties->duration = duration_;
    properties->preroll = preroll;
    properties->indexOffset = indexOffset_;
    properties->dataOffset = dataOffset_;
    properties->numStreams = streams;
}

} // namespace rmff

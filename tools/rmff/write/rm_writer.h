#pragma once

#include "tools/rmff/format/objects.h"
#include "tools/rmff/io/sink.h"
#include "tools/rmff/read/packet_info.h"
#include "tools/rmff/write/stream_stats.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>

namespace rmff {

// Writes a file in one pass: the header with placeholder fields, one DATA object with the
// packets, the index, an optional verbatim tail; then patches every count, size, offset and
// duration from what was written. Only the header and per-stream counters are held.
class RmWriter {
public:
    // `header` lists the objects to write with their final stream numbers.
    RmWriter(Sink& sink, Header header);
    // It keeps a place in its own map of streams.
    RmWriter(const RmWriter&) = delete;
    RmWriter& operator=(const RmWriter&) = delete;

    // `bytes` is the whole packet as read; its stream number is replaced by `stream`, and the
    // header of a mended packet is written from `packet.header`. The bytes
    // must stay alive and unchanged until Finish(): they are written from where they are.
    void WritePacket(const PacketInfo& packet, uint16_t stream, std::span<const uint8_t> bytes);
    // Ends the data and writes the rebuilt index.
    void WriteIndex();
    // Bytes after the index, such as a metadata tail.
    void AppendVerbatim(std::span<const uint8_t> bytes);
    // Patches the header and DATA fields; call once WriteIndex (and any tail) is done.
    void Finish();

    uint32_t Packets() const { return packets_; }
    uint64_t Size() const { return size_; }
    uint32_t Duration() const { return duration_; }

private:
    enum class Kept { No, Yes };
    // A packet kept whose stream number is written as `stream`.
    void Append(std::span<const uint8_t> bytes, Kept kept = Kept::No,
                std::optional<uint16_t> stream = std::nullopt);
    void UpdateHeader();

    Sink& sink_;
    Header header_;
    uint64_t size_ = 0;
    uint32_t dataOffset_ = 0;
    uint64_t dataEnd_ = 0;
    uint32_t duration_ = 0;
    uint32_t indexOffset_ = 0;
    uint32_t indexObjects_ = 0;
    uint32_t packets_ = 0;
    uint64_t payload_ = 0;
    uint32_t maxPayload_ = 0;
    std::map<uint16_t, StreamStats> stats_;
    uint16_t lastStream_ = 0;
    StreamStats* lastStats_ = nullptr; // of lastStream_, in stats_
};

} // namespace rmff

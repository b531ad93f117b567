#include "tools/rmff/read/payload_marks.h"

namespace rmff {
namespace {

// The frame size and the header before the frame, where both copies of the size agree.
std::optional<uint32_t> WrittenSize(std::span<const uint8_t> b) {
    if (b.size() < 7) return std::nullopt;
    auto u16 = [&](size_t at) { return uint32_t{b[at]} << 8 | b[at + 1]; };
    if ((b[2] & 0xC0) == 0x40) {
        uint32_t size = u16(2) & 0x3FFF;
        if (u16(4) != u16(2)) return std::nullopt;
        return 7 + size;
    }
    if ((b[2] & 0xC0) != 0 || b.size() < kMarkBytes) return std::nullopt;
    uint32_t size = u16(2) << 16 | u16(4), again = u16(6) << 16 | u16(8);
    if (size != again) return std::nullopt;
    return 11 + size;
}

} // namespace

void LearnMarks(PayloadMarks& m, std::span<const uint8_t> start, uint32_t payloadSize) {
    if (start.size() < 2) {
        m.sameByte = m.sameWord = m.ownSize = false;
        return;
    }
    if (m.packets == 0) {
        m.first = start[0];
        m.second = start[1];
    }
    m.sameByte = m.sameByte && start[0] == m.first;
    m.sameWord = m.sameWord && start[0] == m.first && start[1] == m.second;
    m.ownSize = m.ownSize && WrittenSize(start) == payloadSize;
    ++m.packets;
}

bool LacksMark(const PayloadMarks& m, std::span<const uint8_t> start, uint32_t payloadSize,
               uint32_t enough) {
    if (!WrittenByCodec(m.codec, start, payloadSize)) return true;
    if (m.packets < enough) return false;
    if (start.size() < 2) return m.sameByte || m.ownSize;
    if (m.sameByte && start[0] != m.first) return true;
    if (m.sameWord && start[1] != m.second) return true;
    return m.ownSize && WrittenSize(start) != payloadSize;
}

std::optional<uint32_t> OwnPayloadSize(const PayloadMarks& m, std::span<const uint8_t> start,
                                       uint32_t enough) {
    // AC-3 frames give their own size.
    if (m.codec.kind == CodecShape::Kind::Ac3) return Ac3FrameSize(m.codec, start);
    // Where the stream header says RealVideo, the packing's own size holds from the first packet.
    bool known = m.packets >= enough || m.codec.kind == CodecShape::Kind::RealVideo;
    if (!known || !m.ownSize) return std::nullopt;
    return WrittenSize(start);
}

} // namespace rmff

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace rmff {

inline constexpr size_t kPacketHeaderV0 = 12;

inline size_t PacketHeaderSize(uint16_t version) {
    return version == 0 ? kPacketHeaderV0 : 13;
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

} // namespace rmff

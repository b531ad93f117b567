#pragma once

#include "tools/rmff/format/objects.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace rmff {

// What a stream's header says every payload of it looks like, from its first packet on.
struct CodecShape {
    enum class Kind : uint8_t { Unknown, RealVideo, Ac3, Ra144 } kind = Kind::Unknown;
    bool frameByte = false; // RealVideo 1 or 2: a frame's first byte has its picture header
    int8_t ac3Rate = -1;    // AC-3's sample rate code the header's rate gives, -1: not known
    uint32_t ac3Frame = 0;  // AC-3's coded frame size in the header, 0: not known
};

// What a stream header says of the stream's packets.
struct StreamCodec {
    uint16_t stream;
    CodecShape shape;  // Unknown where the header says nothing of its payloads
    uint32_t duration; // the longer of the stream's and the file's, in ms; 0 where either is 0
};

// What every physical stream header says (the first of a number): an unknown codec, a multi-rate
// stream or a header that says nothing teaches nothing of its payloads.
std::vector<StreamCodec> CodecsOf(const Header& header);

// The payload (its first bytes and its size) is what its codec writes: RealVideo as packed in
// RealMedia (the first byte's layout and the frame size it carries agree with the payload, a
// whole frame's picture header is one a decoder takes), byte-swapped AC-3 (its sync word, the
// stream's rate and a frame size the payload holds), 14.4 (whole 20-byte frames). True for an
// unknown codec.
bool FitsCodec(const CodecShape& shape, std::span<const uint8_t> start, uint32_t payloadSize);

// The size of the AC-3 frame a payload of an AC-3 stream starts with, at the header's rate.
std::optional<uint32_t> Ac3FrameSize(const CodecShape& shape, std::span<const uint8_t> start);

// The payload is beyond doubt another codec's than the stream's: a whole AC-3 frame in a stream
// of no AC-3, or a RealVideo frame packed with its own size twice in one of no RealVideo.
bool OfOtherCodec(const CodecShape& shape, std::span<const uint8_t> start, uint32_t payloadSize);

// What the stream's codec writes, and beyond doubt no other codec's.
inline bool WrittenByCodec(const CodecShape& shape, std::span<const uint8_t> start,
                           uint32_t payloadSize) {
    return FitsCodec(shape, start, payloadSize) && !OfOtherCodec(shape, start, payloadSize);
}

} // namespace rmff

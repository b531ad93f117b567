#pragma once

#include "tools/rmff/read/payload_codec.h"

#include <cstdint>
#include <optional>
#include <span>

namespace rmff {

// Payload bytes the marks are read from.
inline constexpr size_t kMarkBytes = 11;

// What every payload of a stream kept so far shares, learnt from the file: one first byte (a
// codec's packet header: RealVideo as ffmpeg packs a whole frame), one first two bytes (the
// byte-swapped sync word that starts every 'dnet' AC-3 packet), or the payload's own size
// written in it (that RealVideo packing: a header and a sequence byte, then the frame's size
// twice, 14-bit numbers with bit 14 set or 30-bit ones, then the picture number).
struct PayloadMarks {
    uint32_t packets = 0;
    uint8_t first = 0, second = 0;
    bool sameByte = true, sameWord = true, ownSize = true;
    CodecShape codec; // what the stream header says, known before any packet
};

// Takes the first kMarkBytes (or fewer, where the payload is shorter) of a payload kept.
void LearnMarks(PayloadMarks& m, std::span<const uint8_t> start, uint32_t payloadSize);

// The payload is not what the stream header's codec writes, or lacks a mark every one of at
// least `enough` payloads of its stream had.
bool LacksMark(const PayloadMarks& m, std::span<const uint8_t> start, uint32_t payloadSize,
               uint32_t enough);

// The payload size that the payload's own bytes give, where every one of at least `enough`
// payloads of its stream gave its own (every one so far, in a stream its header says is
// RealVideo), or the size of the AC-3 frame it starts with.
std::optional<uint32_t> OwnPayloadSize(const PayloadMarks& m, std::span<const uint8_t> start,
                                       uint32_t enough);

} // namespace rmff

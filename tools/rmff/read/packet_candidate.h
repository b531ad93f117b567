#pragma once

#include <cstdint>

namespace rmff {

// Where a packet's length leads: inside the data, past its end, or nowhere a packet can end.
enum class Fit { Good, PastEnd, Bad };

// A packet header as read, with what is wrong with it. ReadPacketHeaderInto sets every field.
struct PacketCandidate {
    uint64_t offset = 0;
    uint16_t version = 0;
    uint16_t length = 0;
    uint16_t stream = 0;
    uint32_t timestamp = 0;
    uint8_t byte10 = 0, byte11 = 0, byte12 = 0;
    bool versionOk = false, lengthOk = false, streamOk = false, flagsOk = false;
    bool damageFollows = false; // its length leads to damage
    uint16_t readLength = 0;    // the length as read, where `length` is a mended one
    int8_t copy = -1;           // 1: found to be a copy of a packet kept
    // In the walk's look ahead: how many places on the next packet of its stream is, 0 while
    // there is none.
    uint32_t toNextOfStream = 0;
    bool nextNotLater = false; // that next packet's time is not later than this one's
    Fit fit = Fit::Bad;
    int BadFields() const { return !versionOk + !streamOk + !flagsOk; }
    bool Strict() const { return lengthOk && BadFields() == 0; }
};

} // namespace rmff

#pragma once

#include "tools/rmff/read/packet_candidate.h"
#include "tools/rmff/read/packet_info.h"
#include "tools/rmff/read/stream_timing.h"

#include <cstdint>
#include <span>

namespace rmff {

// Flag bits a version 0 packet may have: reliable, key frame.
inline constexpr uint8_t kPacketFlags = 0x03;

// The one reading of a packet header's fields that everything reading packets shares: the
// header in `b` (up to 13 bytes, fewer where the input ends) at `offset`, each field with whether
// it is plausible: a version of 0 or 1, a length that holds the header, a stream number that
// `streams` has (any, without a table), flags no packet lacks. A header whose version is damaged
// is read as version 0, the common one. Where the bytes end inside the header, `fit` is PastEnd
// for a header plausible so far, else Bad; otherwise it is left Bad, for the caller to say where
// the length leads.
PacketCandidate ReadPacketHeader(std::span<const uint8_t> b, uint64_t offset,
                                 const StreamTable* streams);

// The same into `c` (every field set), inline where the whole of the longer header is there (the
// walk asks for it for every packet): built in place, as a header assembled by narrow stores and
// then copied whole waits for those stores.
inline void ReadPacketHeaderInto(std::span<const uint8_t> b, uint64_t offset,
                                 const StreamTable* streams, PacketCandidate& c) {
    if (b.size() < 13) {
        c = ReadPacketHeader(b, offset, streams);
        return;
    }
    // Field by field: a whole value assigned first is assembled on the stack the same way.
    c.offset = offset;
    const uint8_t* p = b.data();
    c.version = static_cast<uint16_t>(p[0] << 8 | p[1]);
    c.length = static_cast<uint16_t>(p[2] << 8 | p[3]);
    c.stream = static_cast<uint16_t>(p[4] << 8 | p[5]);
    c.timestamp = uint32_t{p[6]} << 24 | uint32_t{p[7]} << 16 | uint32_t{p[8]} << 8 | p[9];
    c.byte10 = p[10];
    c.byte11 = p[11];
    c.byte12 = p[12];
    c.versionOk = c.version <= 1;
    c.lengthOk = c.length >= (c.versionOk ? PacketHeaderSize(c.version) : kPacketHeaderV0);
    c.streamOk = !streams || streams->Has(c.stream);
    c.flagsOk = c.version == 1 || (c.byte11 & ~kPacketFlags) == 0;
    c.damageFollows = false;
    c.readLength = 0;
    c.copy = -1;
    c.toNextOfStream = 0;
    c.nextNotLater = false;
    c.fit = Fit::Bad;
}

} // namespace rmff

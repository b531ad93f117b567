/*
 * Reads the header front to back and returns at the first field the bytes do not reach; every
 * verdict starts true, so a cut header is judged only by the fields it still has.
 */
#include "tools/rmff/read/packet_header.h"

#include "tools/rmff/format/big_endian.h"

namespace rmff {

PacketCandidate ReadPacketHeader(std::span<const uint8_t> b, uint64_t offset,
                                 const StreamTable* streams) {
    PacketCandidate c;
    c.offset = offset;
    c.versionOk = c.lengthOk = c.streamOk = c.flagsOk = true;
    size_t n = b.size();
    auto cut = [&c] {
        c.fit = c.Strict() ? Fit::PastEnd : Fit::Bad;
        return c;
    };
    if (n < 2) {
        // One byte is half a version: 0 can still become version 0 or 1, while 1 already means 256
        // or more.
        c.fit = n == 0 || b[0] == 0 ? Fit::PastEnd : Fit::Bad;
        return c;
    }
    c.version = GetU16(b.data());
    c.versionOk = c.version <= 1;
    size_t headerSize = c.versionOk ? PacketHeaderSize(c.version) : kPacketHeaderV0;
    if (n < 4) return cut();
    c.length = GetU16(b.data() + 2);
    c.lengthOk = c.length >= headerSize;
    if (n < 6) return cut();
    c.stream = GetU16(b.data() + 4);
    c.streamOk = !streams || streams->Has(c.stream);
    if (n < 10) return cut();
    c.timestamp = GetU32(b.data() + 6);
    if (n < headerSize) return cut();
    c.byte10 = b[10];
    c.byte11 = b[11];
    // In a version 0 packet this byte, when present, is the first of the payload.
    c.byte12 = n > 12 ? b[12] : 0;
    c.flagsOk = c.version == 1 || (c.byte11 & ~kPacketFlags) == 0;
    c.fit = Fit::Bad;
    return c;
}

} // namespace rmff

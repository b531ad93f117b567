/*
 * Reads the stream references out of a logical stream header and writes changed values back over
 * the same bytes. Both directions walk the same layout: stream numbers, data offsets, a rule
 * count, then one stream number per rule.
 */
#include "tools/rmff/format/logical_stream.h"

#include "tools/rmff/format/big_endian.h"

namespace rmff {
namespace {

// After the size, version and count fields.
constexpr size_t kStreamsOffset = 8;

} // namespace

// Only version 0 is accepted. On false, `out` may already be partly overwritten.
bool ParseLogicalStream(std::span<const uint8_t> typeSpecific, LogicalStream& out) {
    ByteReader r(typeSpecific);
    r.U32();
    if (r.U16() != 0) return false;
    uint16_t count = r.U16();
    out.physicalStreams.assign(count, 0);
    for (auto& s : out.physicalStreams)
        s = r.U16();
    out.dataOffsets.assign(count, 0);
    for (auto& o : out.dataOffsets)
        o = r.U32();
    uint16_t rules = r.U16();
    if (!r.Ok() || r.Remaining() < size_t{rules} * 2) return false;
    out.ruleToStream.assign(rules, 0);
    for (auto& s : out.ruleToStream)
        s = r.U16();
    return r.Ok();
}

void StoreLogicalStream(const LogicalStream& logical, std::vector<uint8_t>& typeSpecific) {
    // With two streams, the numbers start at byte 8, the offsets at 12, the rule count at 20 and
    // the rules at 22. Nothing here checks the vector's length.
    uint8_t* p = typeSpecific.data() + kStreamsOffset;
    for (uint16_t s : logical.physicalStreams) {
        PutU16(p, s);
        p += 2;
    }
    for (uint32_t o : logical.dataOffsets) {
        PutU32(p, o);
        p += 4;
    }
    p += 2; // rule count
    for (uint16_t s : logical.ruleToStream) {
        PutU16(p, s);
        p += 2;
    }
}

} // namespace rmff

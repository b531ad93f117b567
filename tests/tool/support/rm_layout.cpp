/*
 * Reads and patches RealMedia bytes as big-endian numbers and turns a whole file into a Layout.
 * ReadLayout walks the header objects up to the first DATA, handing PROP and MDPR to their
 * readers, then follows the packets by their own lengths until something that is no packet
 * appears. ReadLogical separately decodes the type-specific data of a logical stream.
 */
#include "tests/tool/support/rm_layout.h"

#include <stdexcept>

namespace tooltest {

uint16_t U16(const std::vector<uint8_t>& b, uint64_t at) {
    if (at + 2 > b.size()) throw std::runtime_error("read past end");
    return static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
}

uint32_t U32(const std::vector<uint8_t>& b, uint64_t at) {
    return static_cast<uint32_t>(U16(b, at)) << 16 | U16(b, at + 2);
}

void PutU16(std::vector<uint8_t>& b, uint64_t at, uint16_t v) {
    b.at(at) = static_cast<uint8_t>(v >> 8);
    b.at(at + 1) = static_cast<uint8_t>(v);
}

void PutU32(std::vector<uint8_t>& b, uint64_t at, uint32_t v) {
    PutU16(b, at, static_cast<uint16_t>(v >> 16));
    PutU16(b, at + 2, static_cast<uint16_t>(v));
}

namespace {

// Returns an empty string near the end instead of throwing, so the packet loop can test for an id
// at the very end of a file.
std::string Id(const std::vector<uint8_t>& b, uint64_t at) {
    if (at + 4 > b.size()) return {};
    return std::string(b.begin() + static_cast<std::ptrdiff_t>(at),
                       b.begin() + static_cast<std::ptrdiff_t>(at + 4));
}

std::string Text(const std::vector<uint8_t>& b, uint64_t at, size_t n) {
    if (at + n > b.size()) throw std::runtime_error("read past end");
    return std::string(b.begin() + static_cast<std::ptrdiff_t>(at),
                       b.begin() + static_cast<std::ptrdiff_t>(at + n));
}

LStream ReadStream(const std::vector<uint8_t>& b, uint64_t at) {
    LStream s;
    s.offset = at;
    s.number = U16(b, at + 10);
    s.maxBitRate = U32(b, at + 12);
    s.avgBitRate = U32(b, at + 16);
    s.maxPacketSize = U32(b, at + 20);
    s.avgPacketSize = U32(b, at + 24);
    s.startTime = U32(b, at + 28);
    s.preroll = U32(b, at + 32);
    s.duration = U32(b, at + 36);
    // Fixed fields end at 40; from here on positions depend on the lengths before them. An empty
    // name, a 10-byte mime and 20 bytes of type data end at 40 + 1 + 11 + 24 = 76, which the
    // object's size must equal.
    uint64_t p = at + 40;
    size_t nameSize = b.at(p);
    s.name = Text(b, p + 1, nameSize);
    p += 1 + nameSize;
    size_t mimeSize = b.at(p);
    s.mime = Text(b, p + 1, mimeSize);
    p += 1 + mimeSize;
    uint32_t tsdSize = U32(b, p);
    std::string tsd = Text(b, p + 4, tsdSize);
    s.typeSpecific.assign(tsd.begin(), tsd.end());
    if (p + 4 + tsdSize != at + U32(b, at + 4)) throw std::runtime_error("MDPR size mismatch");
    return s;
}

LProperties ReadProperties(const std::vector<uint8_t>& b, uint64_t at) {
    LProperties p;
    // Listed in file order, since the loop gives entry i the four bytes at 10 + 4 * i; reordering
    // them would swap fields.
    uint32_t* fields[] = {&p.maxBitRate,    &p.avgBitRate,  &p.maxPacketSize,
                          &p.avgPacketSize, &p.numPackets,  &p.duration,
                          &p.preroll,       &p.indexOffset, &p.dataOffset};
    for (size_t i = 0; i < 9; ++i)
        *fields[i] = U32(b, at + 10 + 4 * i);
    p.numStreams = U16(b, at + 46);
    p.flags = U16(b, at + 48);
    return p;
}

} // namespace

const LStream* Layout::Stream(uint16_t number) const {
    for (const auto& s : streams)
        if (s.number == number) return &s;
    return nullptr;
}

Layout ReadLayout(const std::vector<uint8_t>& b) {
    Layout layout;
    if (Id(b, 0) != ".RMF") throw std::runtime_error("no .RMF");
    // The file header's size is also where the first object starts, and the header count is its
    // last four bytes: at 14 for size 18, at 12 for size 16.
    uint64_t pos = U32(b, 4);
    layout.numHeaders = U32(b, pos - 4);
    while (Id(b, pos) != "DATA") {
        std::string id = Id(b, pos);
        uint32_t size = U32(b, pos + 4);
        // At least 10 bytes per object keeps the walk moving forward.
        if (size < 10 || pos + size > b.size()) throw std::runtime_error("bad header object " + id);
        if (id == "PROP") layout.properties = ReadProperties(b, pos);
        if (id == "MDPR") layout.streams.push_back(ReadStream(b, pos));
        layout.headerObjects.push_back(
            {id, pos,
             std::vector<uint8_t>(b.begin() + static_cast<std::ptrdiff_t>(pos),
                                  b.begin() + static_cast<std::ptrdiff_t>(pos + size))});
        pos += size;
    }
    for (;;) {
        std::string id = Id(b, pos);
        if (id == "DATA") {
            layout.dataObjects.push_back(pos);
            pos += 18;
            continue;
        }
        // The length test comes first so that U32 has four bytes to read. A zero word, version 0
        // with length 0, cannot be a packet and ends the walk.
        if (pos + 12 > b.size() || id == "INDX" || id == "RMMD" || id.rfind("TAG", 0) == 0 ||
            U32(b, pos) == 0)
            break;
        LPacket p;
        p.offset = pos;
        p.version = U16(b, pos);
        p.length = U16(b, pos + 2);
        p.stream = U16(b, pos + 4);
        p.timestamp = U32(b, pos + 6);
        if (p.version == 1) p.asmRule = U16(b, pos + 10);
        // The flags are the last header byte, at 11 for version 0 and 12 for version 1, so version
        // must be set first.
        p.flags = b.at(pos + p.HeaderSize() - 1);
        if (p.version > 1 || p.length < p.HeaderSize() || pos + p.length > b.size())
            throw std::runtime_error("bad packet at " + std::to_string(pos));
        p.payload.assign(b.begin() + static_cast<std::ptrdiff_t>(pos + p.HeaderSize()),
                         b.begin() + static_cast<std::ptrdiff_t>(pos + p.length));
        layout.packets.push_back(std::move(p));
        pos += layout.packets.back().length;
    }
    layout.dataEnd = pos;
    return layout;
}

LLogical ReadLogical(const std::vector<uint8_t>& t) {
    LLogical l;
    uint16_t n = U16(t, 6);
    for (uint16_t i = 0; i < n; ++i)
        l.physical.push_back(U16(t, 8 + 2 * i));
    for (uint16_t i = 0; i < n; ++i)
        l.dataOffsets.push_back(U32(t, 8 + 2u * n + 4 * i));
    // With 2 streams the numbers lie at 8, the offsets at 12 and the rule count at 20. Properties
    // after the rules are not read.
    uint64_t rulesAt = 8 + 6u * n;
    uint16_t r = U16(t, rulesAt);
    for (uint16_t i = 0; i < r; ++i)
        l.rules.push_back(U16(t, rulesAt + 2 + 2 * i));
    return l;
}

} // namespace tooltest

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tooltest {

struct LStream {
    uint64_t offset = 0;
    uint16_t number = 0;
    uint32_t maxBitRate = 0, avgBitRate = 0, maxPacketSize = 0, avgPacketSize = 0;
    uint32_t startTime = 0, preroll = 0, duration = 0;
    std::string name;
    std::string mime;
    std::vector<uint8_t> typeSpecific;
    bool Physical() const { return mime.rfind("logical-", 0) != 0; }
};

struct LPacket {
    uint64_t offset = 0;
    uint16_t version = 0;
    uint16_t length = 0;
    uint16_t stream = 0;
    uint32_t timestamp = 0;
    uint16_t asmRule = 0; // version 1 only
    uint8_t flags = 0;    // flags (version 0) or ASM flags (version 1)
    std::vector<uint8_t> payload;
    size_t HeaderSize() const { return version == 0 ? 12 : 13; }
};

struct LProperties {
    uint32_t maxBitRate = 0, avgBitRate = 0, maxPacketSize = 0, avgPacketSize = 0, numPackets = 0;
    uint32_t duration = 0, preroll = 0, indexOffset = 0, dataOffset = 0;
    uint16_t numStreams = 0, flags = 0;
};

struct LObject {
    std::string id;
    uint64_t offset = 0;
    std::vector<uint8_t> bytes;
};

// The layout of a well-formed file as the tests see it, read independently of the tool: header
// objects, streams, and the packets of every DATA object back to back (DATA sizes are not
// trusted; a packet stream ends at INDX, a metadata tail, zeros or the end of the file).
struct Layout {
    uint32_t numHeaders = 0;
    LProperties properties;
    std::vector<LObject> headerObjects; // everything between .RMF and the first DATA, in order
    std::vector<LStream> streams;
    std::vector<uint64_t> dataObjects;
    std::vector<LPacket> packets;
    uint64_t dataEnd = 0; // end of the last packet

    const LStream* Stream(uint16_t number) const;
};

Layout ReadLayout(const std::vector<uint8_t>& file); // throws std::runtime_error when malformed

uint16_t U16(const std::vector<uint8_t>& b, uint64_t at);
uint32_t U32(const std::vector<uint8_t>& b, uint64_t at);
void PutU16(std::vector<uint8_t>& b, uint64_t at, uint16_t v);
void PutU32(std::vector<uint8_t>& b, uint64_t at, uint32_t v);

struct LLogical {
    std::vector<uint16_t> physical;
    std::vector<uint32_t> dataOffsets;
    std::vector<uint16_t> rules;
};
LLogical ReadLogical(const std::vector<uint8_t>& typeSpecific);

} // namespace tooltest

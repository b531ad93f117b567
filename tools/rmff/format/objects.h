#pragma once

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

namespace rmff {

struct FileProperties {
    uint16_t objectVersion = 0;
    uint32_t maxBitRate = 0;
    uint32_t avgBitRate = 0;
    uint32_t maxPacketSize = 0;
    uint32_t avgPacketSize = 0;
    uint32_t numPackets = 0;
    uint32_t duration = 0;
    uint32_t preroll = 0;
    uint32_t indexOffset = 0;
    uint32_t dataOffset = 0;
    uint16_t numStreams = 0;
    uint16_t flags = 0;
    std::vector<uint8_t> trailing; // bytes past the known fields, kept verbatim
};

struct MediaProperties {
    uint16_t objectVersion = 0;
    uint16_t streamNumber = 0;
    uint32_t maxBitRate = 0;
    uint32_t avgBitRate = 0;
    uint32_t maxPacketSize = 0;
    uint32_t avgPacketSize = 0;
    uint32_t startTime = 0;
    uint32_t preroll = 0;
    uint32_t duration = 0;
    std::vector<uint8_t> name;
    std::vector<uint8_t> mimeType;
    std::vector<uint8_t> typeSpecific;
    std::vector<uint8_t> trailing;
};

// A header object copied byte for byte (CONT and objects of unknown type).
struct RawObject {
    std::vector<uint8_t> bytes;
};

using HeaderObject = std::variant<FileProperties, MediaProperties, RawObject>;

struct Header {
    std::vector<uint8_t> fileHeader; // the whole .RMF object
    std::vector<HeaderObject> objects;
};

// Parsers take the whole object including its 10-byte prefix and return false when malformed.
bool ParseFileProperties(std::span<const uint8_t> object, FileProperties& out);
bool ParseMediaProperties(std::span<const uint8_t> object, MediaProperties& out);

// What a DATA object's header gives: the object's size (its header included) and its packets.
struct DataFields {
    uint32_t size = 0;
    uint32_t packets = 0;
};
// From the header's bytes, whatever its version; false where they are no DATA header.
bool ParseDataHeader(std::span<const uint8_t> header, DataFields& out);

void AppendObject(const HeaderObject& object, std::vector<uint8_t>& out);
// The header as written: .RMF (with `numHeaders`) followed by every header object.
std::vector<uint8_t> SerializeHeader(const Header& header, uint32_t numHeaders);

} // namespace rmff

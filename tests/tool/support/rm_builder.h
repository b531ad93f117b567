#pragma once

#include "tests/tool/support/rm_layout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tooltest {

// Builds RealMedia files for what ffmpeg cannot write: several audio streams, multi-rate (MLTI)
// streams, version 1 packets, logical streams, unknown header objects, several DATA objects,
// an old index and a metadata tail. Serialises on its own, independently of the tool.
struct FileRecipe {
    struct Logical {
        std::vector<uint16_t> physical;
        std::vector<uint16_t> rules;
        std::vector<std::pair<std::string, std::string>> properties; // name, string value
    };
    struct Stream {
        uint16_t number = 0;
        std::string mime;
        std::string name;
        std::vector<uint8_t> typeSpecific; // for physical streams
        Logical logical;                   // for logical-* streams
        uint32_t maxBitRate = 100000, avgBitRate = 90000, preroll = 0, duration = 0;
    };
    struct Packet {
        uint16_t stream = 0;
        uint32_t timestamp = 0;
        uint8_t flags = 0; // v0 flags or v1 ASM flags
        uint8_t version = 0;
        uint16_t asmRule = 0;
        std::vector<uint8_t> payload;
    };

    std::vector<std::vector<uint8_t>> extraHeaderObjects; // after PROP, before the streams
    std::vector<Stream> streams;
    std::vector<Packet> packets;
    size_t dataChunks = 1;
    bool oldIndex = false; // an INDX per stream pointing at every key packet
    bool metadataTail = false;
    bool id3Tag = false;
};

std::vector<uint8_t> BuildRm(const FileRecipe& recipe);

std::vector<uint8_t> Object(const std::string& id, const std::vector<uint8_t>& body);
std::vector<uint8_t> ContentObject(const std::string& title);
// Wraps one encoding's header in an MLTI multi-rate header with `rules` rules.
std::vector<uint8_t> MultiRate(const std::vector<uint8_t>& encoding, uint16_t rules);

// Streams and packets of a file, to feed a FileRecipe.
FileRecipe::Stream StreamFrom(const LStream& stream, uint16_t number);
std::vector<FileRecipe::Packet> PacketsOf(const Layout& layout, uint16_t stream, uint16_t number);

} // namespace tooltest

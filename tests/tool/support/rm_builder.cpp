/*
 * Serialises a recipe into the big-endian bytes of a RealMedia file by appending to byte vectors.
 * Helpers turn a stream, packet or tail into bytes, and Object puts the common header in front of
 * a body. BuildRm works in two passes: it first measures the header objects to learn where DATA
 * starts, then writes them with that offset, followed by the packets, the optional index and the
 * optional tails.
 */
#include "tests/tool/support/rm_builder.h"

#include <algorithm>

namespace tooltest {
namespace {

void Add16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}

void Add32(std::vector<uint8_t>& b, uint32_t v) {
    Add16(b, static_cast<uint16_t>(v >> 16));
    Add16(b, static_cast<uint16_t>(v));
}

void AddText(std::vector<uint8_t>& b, const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
}

void Append(std::vector<uint8_t>& b, const std::vector<uint8_t>& more) {
    b.insert(b.end(), more.begin(), more.end());
}

// The leading size counts its own four bytes, as does the size in front of each property. A
// property named a with value b takes 2 + 1 + 1 + 4 + 2 + 2 = 12 bytes and so carries size 16.
std::vector<uint8_t> LogicalHeader(const FileRecipe::Logical& l, uint32_t dataOffset) {
    std::vector<uint8_t> body;
    Add16(body, 0);
    Add16(body, static_cast<uint16_t>(l.physical.size()));
    for (uint16_t n : l.physical)
        Add16(body, n);
    for (size_t i = 0; i < l.physical.size(); ++i)
        Add32(body, dataOffset);
    Add16(body, static_cast<uint16_t>(l.rules.size()));
    for (uint16_t n : l.rules)
        Add16(body, n);
    Add16(body, static_cast<uint16_t>(l.properties.size()));
    for (const auto& [name, value] : l.properties) {
        std::vector<uint8_t> p;
        Add16(p, 0);
        p.push_back(static_cast<uint8_t>(name.size()));
        AddText(p, name);
        Add32(p, 2);
        Add16(p, static_cast<uint16_t>(value.size() + 1));
        AddText(p, value);
        p.push_back(0);
        Add32(body, static_cast<uint32_t>(p.size() + 4));
        Append(body, p);
    }
    std::vector<uint8_t> out;
    Add32(out, static_cast<uint32_t>(body.size() + 4));
    Append(out, body);
    return out;
}

// Its length does not depend on the value of dataOffset, which BuildRm relies on when it measures
// with 0. Name and mime lengths go into one byte, so neither may exceed 255 bytes.
std::vector<uint8_t> MediaObject(const FileRecipe::Stream& s, uint32_t dataOffset) {
    bool logical = s.mime.rfind("logical-", 0) == 0;
    std::vector<uint8_t> tsd = logical ? LogicalHeader(s.logical, dataOffset) : s.typeSpecific;
    std::vector<uint8_t> body;
    Add16(body, s.number);
    for (uint32_t v : {logical ? 0 : s.maxBitRate, logical ? 0 : s.avgBitRate, 0u, 0u, 0u,
                       s.preroll, s.duration})
        Add32(body, v);
    body.push_back(static_cast<uint8_t>(s.name.size()));
    AddText(body, s.name);
    body.push_back(static_cast<uint8_t>(s.mime.size()));
    AddText(body, s.mime);
    Add32(body, static_cast<uint32_t>(tsd.size()));
    Append(body, tsd);
    return Object("MDPR", body);
}

std::vector<uint8_t> PacketBytes(const FileRecipe::Packet& p) {
    std::vector<uint8_t> b;
    // Version 0 ends in a zero byte and the flags, version 1 in a 16-bit rule and the flags, hence
    // one byte more. The length field counts the header, so a 100-byte payload gives 112 or 113.
    size_t header = p.version == 0 ? 12 : 13;
    Add16(b, p.version);
    Add16(b, static_cast<uint16_t>(header + p.payload.size()));
    Add16(b, p.stream);
    Add32(b, p.timestamp);
    if (p.version == 0)
        b.push_back(0);
    else
        Add16(b, p.asmRule);
    b.push_back(p.flags);
    Append(b, p.payload);
    return b;
}

std::vector<uint8_t> MetadataTail() {
    std::vector<uint8_t> body;
    AddText(body, "RJMD");
    Add32(body, 0x10000);
    AddText(body, "Title=built by the tests");
    std::vector<uint8_t> tail;
    AddText(tail, "RMMD");
    Add32(tail, static_cast<uint32_t>(body.size() + 8));
    Append(tail, body);
    // Taken before RMJE is appended, so the trailing size covers the RMMD block alone: 8 bytes of
    // its own plus a 32-byte body makes 40.
    uint32_t metadataSize = static_cast<uint32_t>(tail.size());
    AddText(tail, "RMJE");
    Add32(tail, 0);
    Add32(tail, metadataSize);
    return tail;
}

std::vector<uint8_t> Id3Tag() {
    std::vector<uint8_t> tag(128, 0);
    std::string head = "TAGtitle";
    std::copy(head.begin(), head.end(), tag.begin());
    tag[127] = 12;
    return tag;
}

} // namespace

std::vector<uint8_t> Object(const std::string& id, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> b;
    AddText(b, id);
    Add32(b, static_cast<uint32_t>(body.size() + 10));
    Add16(b, 0);
    Append(b, body);
    return b;
}

std::vector<uint8_t> ContentObject(const std::string& title) {
    std::vector<uint8_t> body;
    Add16(body, static_cast<uint16_t>(title.size()));
    AddText(body, title);
    for (int i = 0; i < 3; ++i)
        Add16(body, 0);
    return Object("CONT", body);
}

std::vector<uint8_t> MultiRate(const std::vector<uint8_t>& encoding, uint16_t rules) {
    std::vector<uint8_t> b;
    AddText(b, "MLTI");
    Add16(b, rules);
    for (uint16_t i = 0; i < rules; ++i)
        Add16(b, 0);
    Add16(b, 1);
    Add32(b, static_cast<uint32_t>(encoding.size()));
    Append(b, encoding);
    return b;
}

FileRecipe::Stream StreamFrom(const LStream& stream, uint16_t number) {
    FileRecipe::Stream s;
    s.number = number;
    s.mime = stream.mime;
    s.name = stream.name;
    s.typeSpecific = stream.typeSpecific;
    s.maxBitRate = stream.maxBitRate;
    s.avgBitRate = stream.avgBitRate;
    s.preroll = stream.preroll;
    s.duration = stream.duration;
    return s;
}

// Keeps the order and renumbers the packets. They come out as version 0 with rule 0 whatever the
// source had, so a recipe for version 1 has to set those fields afterwards.
std::vector<FileRecipe::Packet> PacketsOf(const Layout& layout, uint16_t stream, uint16_t number) {
    std::vector<FileRecipe::Packet> packets;
    for (const auto& p : layout.packets)
        if (p.stream == stream) packets.push_back({number, p.timestamp, p.flags, 0, 0, p.payload});
    return packets;
}

std::vector<uint8_t> BuildRm(const FileRecipe& recipe) {
    std::vector<std::vector<uint8_t>> objects;
    // Holds the first place and the length of PROP until its fields are known; 50 is 10 header
    // bytes, nine 32-bit and two 16-bit fields.
    std::vector<uint8_t> prop(50, 0);
    objects.push_back(prop);
    for (const auto& o : recipe.extraHeaderObjects)
        objects.push_back(o);
    size_t headerSize = 18 + 50;
    for (size_t i = 1; i < objects.size(); ++i)
        headerSize += objects[i].size();
    for (const auto& s : recipe.streams)
        headerSize += MediaObject(s, 0).size();
    uint32_t dataOffset = static_cast<uint32_t>(headerSize);
    for (const auto& s : recipe.streams)
        objects.push_back(MediaObject(s, dataOffset));

    std::vector<uint8_t> data;
    std::vector<std::pair<const FileRecipe::Packet*, uint32_t>> placed;
    size_t chunks = std::max<size_t>(recipe.dataChunks, 1);
    size_t n = recipe.packets.size();
    for (size_t c = 0; c < chunks; ++c) {
        uint32_t chunkOffset = static_cast<uint32_t>(dataOffset + data.size());
        std::vector<uint8_t> packets;
        // Integer bounds share the packets out without gaps or overlap: 5 packets in 3 chunks
        // split at 0, 1, 3 and 5. With more chunks than packets some DATA objects are empty.
        for (size_t i = c * n / chunks; i < (c + 1) * n / chunks; ++i) {
            placed.emplace_back(&recipe.packets[i], chunkOffset + 18 + packets.size());
            Append(packets, PacketBytes(recipe.packets[i]));
        }
        std::vector<uint8_t> body;
        Add32(body, static_cast<uint32_t>((c + 1) * n / chunks - c * n / chunks));
        bool last = c + 1 == chunks;
        // The 18 bytes are the object header, the count and this field, so the sum is where the
        // next DATA object begins; the last one holds 0.
        Add32(body, last ? 0 : static_cast<uint32_t>(chunkOffset + 18 + packets.size()));
        Append(body, packets);
        Append(data, Object("DATA", body));
    }

    std::vector<uint8_t> index;
    size_t indexObjects = 0;
    if (recipe.oldIndex) {
        uint32_t at = static_cast<uint32_t>(dataOffset + data.size());
        for (size_t si = 0; si < recipe.streams.size(); ++si) {
            const auto& s = recipe.streams[si];
            std::vector<uint8_t> records;
            uint32_t count = 0;
            for (size_t i = 0; i < placed.size(); ++i) {
                // Flag value 2 marks a key packet. i counts the packets of all streams, so the
                // record's last field is a position in the whole file.
                if (placed[i].first->stream != s.number || !(placed[i].first->flags & 2)) continue;
                Add16(records, 0);
                Add32(records, placed[i].first->timestamp);
                Add32(records, placed[i].second);
                Add32(records, static_cast<uint32_t>(i));
                ++count;
            }
            // A stream without key packets gets no INDX, and indexObjects must leave it out or the
            // header count would be too high.
            if (count == 0) continue;
            std::vector<uint8_t> body;
            Add32(body, count);
            Add16(body, s.number);
            // 20 is the object header plus count, stream number and next offset; a record takes 14
            // bytes, so two give 48.
            size_t size = 20 + records.size();
            Add32(body, at + static_cast<uint32_t>(size));
            Append(body, records);
            Append(index, Object("INDX", body));
            at += static_cast<uint32_t>(size);
            ++indexObjects;
        }
    }

    std::vector<uint8_t> file;
    AddText(file, ".RMF");
    Add32(file, 18);
    Add16(file, 0);
    Add32(file, 0);
    Add32(file, static_cast<uint32_t>(objects.size() + chunks + indexObjects));
    // PROP is refilled in place and so stays first. Its bit rates and packet sizes remain zero and
    // its duration is 3000 whatever the packets hold; the packet and stream counts come from the
    // recipe.
    std::vector<uint8_t>& p = objects[0];
    p.clear();
    Add32(p, 0);
    Add32(p, 0);
    Add32(p, 0);
    Add32(p, 0);
    Add32(p, static_cast<uint32_t>(recipe.packets.size()));
    Add32(p, 3000);
    Add32(p, 0);
    Add32(p, recipe.oldIndex ? static_cast<uint32_t>(dataOffset + data.size()) : 0);
    Add32(p, dataOffset);
    Add16(p, static_cast<uint16_t>(recipe.streams.size()));
    Add16(p, 3);
    p = Object("PROP", p);
    for (const auto& o : objects)
        Append(file, o);
    Append(file, data);
    Append(file, index);
    if (recipe.metadataTail) Append(file, MetadataTail());
    if (recipe.id3Tag) Append(file, Id3Tag());
    return file;
}

} // namespace tooltest

/*
 * Converts header objects between their big-endian bytes and structs, in both directions. The
 * parsers read fields in the order the append functions write them, so a change to one side needs
 * the same change to the other. Sizes are recomputed on writing, while bytes past the known fields
 * travel along in `trailing`.
 */
#include "tools/rmff/format/objects.h"

#include "tools/rmff/format/big_endian.h"
#include "tools/rmff/format/object_id.h"

namespace rmff {
namespace {

// 10 bytes of prefix, nine 32-bit fields and two 16-bit ones: 10 + 36 + 4.
constexpr size_t kPropertiesSize = 50;
// The size with every variable part empty: prefix 10, stream number 2, seven 32-bit fields 28, and
// the three length fields 1 + 1 + 4.
constexpr size_t kMediaFixedSize = 46;

// `size` counts the whole object, these 10 bytes included; `id` must have four bytes to read.
void AppendPrefix(ByteWriter& w, const char* id, size_t size, uint16_t version) {
    w.Bytes(std::span(reinterpret_cast<const uint8_t*>(id), 4));
    w.U32(static_cast<uint32_t>(size));
    w.U16(version);
}

void AppendProperties(const FileProperties& p, std::vector<uint8_t>& out) {
    ByteWriter w(out);
    AppendPrefix(w, kPropertiesId, kPropertiesSize + p.trailing.size(), p.objectVersion);
    for (uint32_t v : {p.maxBitRate, p.avgBitRate, p.maxPacketSize, p.avgPacketSize, p.numPackets,
                       p.duration, p.preroll, p.indexOffset, p.dataOffset})
        w.U32(v);
    w.U16(p.numStreams);
    w.U16(p.flags);
    w.Bytes(p.trailing);
}

void AppendMedia(const MediaProperties& m, std::vector<uint8_t>& out) {
    ByteWriter w(out);
    // A name of 5 bytes, a MIME type of 20 and 100 type-specific bytes give 46 + 125 = 171.
    AppendPrefix(w, kMediaId,
                 kMediaFixedSize + m.name.size() + m.mimeType.size() + m.typeSpecific.size() +
                     m.trailing.size(),
                 m.objectVersion);
    w.U16(m.streamNumber);
    for (uint32_t v : {m.maxBitRate, m.avgBitRate, m.maxPacketSize, m.avgPacketSize, m.startTime,
                       m.preroll, m.duration})
        w.U32(v);
    // One byte holds this length, and the MIME type's too, so each may be at most 255 bytes;
    // parsed values always fit.
    w.U8(static_cast<uint8_t>(m.name.size()));
    w.Bytes(m.name);
    w.U8(static_cast<uint8_t>(m.mimeType.size()));
    w.Bytes(m.mimeType);
    w.U32(static_cast<uint32_t>(m.typeSpecific.size()));
    w.Bytes(m.typeSpecific);
    w.Bytes(m.trailing);
}

} // namespace

bool ParseFileProperties(std::span<const uint8_t> object, FileProperties& out) {
    if (object.size() < kPropertiesSize) return false;
    // The version follows the 4-byte id and the 4-byte size. The stored size is not consulted: the
    // span's length decides where the object ends.
    out.objectVersion = GetU16(object.data() + 8);
    ByteReader r(object.subspan(kObjectPrefixSize));
    for (uint32_t* f :
         {&out.maxBitRate, &out.avgBitRate, &out.maxPacketSize, &out.avgPacketSize, &out.numPackets,
          &out.duration, &out.preroll, &out.indexOffset, &out.dataOffset})
        *f = r.U32();
    out.numStreams = r.U16();
    out.flags = r.U16();
    out.trailing = r.Bytes(r.Remaining());
    return r.Ok();
}

bool ParseMediaProperties(std::span<const uint8_t> object, MediaProperties& out) {
    // Covers the fixed fields only; whether the variable lengths fit is left to r.Ok(), by which
    // time `out` has been partly overwritten.
    if (object.size() < kMediaFixedSize) return false;
    out.objectVersion = GetU16(object.data() + 8);
    ByteReader r(object.subspan(kObjectPrefixSize));
    out.streamNumber = r.U16();
    for (uint32_t* f : {&out.maxBitRate, &out.avgBitRate, &out.maxPacketSize, &out.avgPacketSize,
                        &out.startTime, &out.preroll, &out.duration})
        *f = r.U32();
    out.name = r.Bytes(r.U8());
    out.mimeType = r.Bytes(r.U8());
    out.typeSpecific = r.Bytes(r.U32());
    out.trailing = r.Bytes(r.Remaining());
    return r.Ok();
}

bool ParseDataHeader(std::span<const uint8_t> header, DataFields& out) {
    if (header.size() < kDataHeaderSize || !HasId(header, kDataId)) return false;
    out.size = GetU32(header.data() + 4);
    out.packets = GetU32(header.data() + 10);
    return true;
}

void AppendObject(const HeaderObject& object, std::vector<uint8_t>& out) {
    if (auto* p = std::get_if<FileProperties>(&object))
        AppendProperties(*p, out);
    else if (auto* m = std::get_if<MediaProperties>(&object))
        AppendMedia(*m, out);
    else {
        // Only RawObject is left here; a new alternative in HeaderObject without its own branch
        // would make std::get throw.
        const auto& raw = std::get<RawObject>(object).bytes;
        out.insert(out.end(), raw.begin(), raw.end());
    }
}

std::vector<uint8_t> SerializeHeader(const Header& header, uint32_t numHeaders) {
    std::vector<uint8_t> out = header.fileHeader;
    // The count is the last four bytes of the file header, which must be at least that long. Only
    // the copy is patched, and `numHeaders` is taken as given, not checked against the objects.
    PutU32(out.data() + out.size() - 4, numHeaders);
    for (const auto& object : header.objects)
        AppendObject(object, out);
    return out;
}

} // namespace rmff

#include "tools/rmff/read/payload_codec.h"

#include "tools/rmff/format/big_endian.h"
#include "tools/rmff/format/stream_kind.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace rmff {
namespace {

using Kind = CodecShape::Kind;

// 14.4 codes 20-byte frames.
constexpr uint32_t kRa144Frame = 20;

// AC-3's frame sizes in 16-bit words by frame size code, for 48, 44.1 and 32 kHz.
constexpr uint16_t kAc3Words[3][38] = {
    {64,  64,  80,  80,  96,  96,  112,  112,  128,  128,  160,  160, 192,
     192, 224, 224, 256, 256, 320, 320,  384,  384,  448,  448,  512, 512,
     640, 640, 768, 768, 896, 896, 1024, 1024, 1152, 1152, 1280, 1280},
    {69,  70,  87,  88,  104, 105, 121,  122,  139,  140,  174,  175, 208,
     209, 243, 244, 278, 279, 348, 349,  417,  418,  487,  488,  557, 558,
     696, 697, 835, 836, 975, 976, 1114, 1115, 1253, 1254, 1393, 1394},
    {96,  96,  120,  120,  144,  144,  168,  168,  192,  192,  240,  240, 288,
     288, 336, 336,  384,  384,  480,  480,  576,  576,  672,  672,  768, 768,
     960, 960, 1152, 1152, 1344, 1344, 1536, 1536, 1728, 1728, 1920, 1920},
};

// The rate code of a sample rate, or of its half or quarter (the reduced-rate streams).
int8_t Ac3RateCode(uint32_t rate) {
    for (uint32_t r = rate; r != 0 && r <= 48000; r *= 2) {
        if (r == 48000) return 0;
        if (r == 44100) return 1;
        if (r == 32000) return 2;
    }
    return -1;
}

// The size and rate code of the AC-3 frame a byte-swapped payload starts with (sync word
// 0B 77 stored as 77 0B, the rate and size code in the sixth byte).
struct Ac3Frame {
    uint32_t size;
    int rate;
};
std::optional<Ac3Frame> Ac3FrameAt(std::span<const uint8_t> b) {
    if (b.size() < 6 || b[0] != 0x77 || b[1] != 0x0B) return std::nullopt;
    int rate = b[5] >> 6, code = b[5] & 0x3F;
    if (rate == 3 || code >= 38) return std::nullopt;
    return Ac3Frame{2u * kAc3Words[rate][code], rate};
}

// One of RealVideo's packing numbers: 14 bits where bit 14 is set, else 30 bits in four bytes.
std::optional<uint32_t> PackedNumber(std::span<const uint8_t> b, size_t& at) {
    if (at + 2 > b.size()) return std::nullopt;
    uint32_t n = GetU16(&b[at]) & 0x7FFF;
    at += 2;
    if (n >= 0x4000) return n - 0x4000;
    if (at + 2 > b.size()) return std::nullopt;
    n = n << 16 | GetU16(&b[at]);
    at += 2;
    return n;
}

// A picture header's first byte RealVideo 1 and 2 decoders take: its reserved (or PB frame) bit
// clear and a quantiser that is not 0.
bool PictureByteOk(uint8_t b) {
    return (b & 0x20) == 0 && (b & 0x1F) != 0;
}

// RealVideo as RealMedia packs it: a byte whose top bits give the kind of piece (part of a frame,
// a whole frame, the last part, frames in a row), a sequence byte but in the last kind, and
// where the piece is not a whole frame, the frame's size, where the piece lies in it, and a
// picture number.
bool FitsRealVideo(const CodecShape& shape, std::span<const uint8_t> b, uint32_t payloadSize) {
    if (payloadSize < 2 || b.size() < 2) return false;
    unsigned type = b[0] >> 6;
    // Where the frame starts in the payload, if it does.
    std::optional<size_t> frame;
    if (type == 1) {
        frame = 2;
    } else {
        size_t at = type == 3 ? 1 : 2;
        auto size = PackedNumber(b, at);
        auto pos = size ? PackedNumber(b, at) : std::nullopt;
        if (!pos) return false;
        ++at; // the picture number
        if (at > payloadSize) return false;
        uint32_t rest = payloadSize - static_cast<uint32_t>(at);
        if (type == 3) {
            if (*size > rest) return false;
            frame = at;
        } else {
            // A part lies inside its frame; one that is not the last holds no more than it.
            if (*pos > *size || (type == 0 && rest > *size)) return false;
            if ((b[1] & 0x7F) == 1) frame = at; // the frame's first part
        }
    }
    if (!shape.frameByte || !frame || *frame >= b.size() || *frame >= payloadSize) return true;
    return PictureByteOk(b[*frame]);
}

bool FitsAc3(const CodecShape& shape, std::span<const uint8_t> b, uint32_t payloadSize) {
    auto f = Ac3FrameAt(b);
    if (!f || f->size > payloadSize) return false;
    if (shape.ac3Rate >= 0 && f->rate != shape.ac3Rate) return false;
    // One frame a packet: of about the size the header codes (44.1 kHz frames differ by a word).
    if (shape.ac3Frame != 0 && f->size == payloadSize)
        return f->size + 2 >= shape.ac3Frame && f->size <= shape.ac3Frame + 2;
    return true;
}

// The frame size written twice after the first two bytes of RealVideo's last part of a frame,
// where the part is the whole frame.
bool PackedWithOwnSize(std::span<const uint8_t> b, uint32_t payloadSize) {
    if (b.size() < 7 || (b[0] >> 6) != 2) return false;
    if ((b[2] & 0xC0) == 0x40)
        return GetU16(&b[2]) == GetU16(&b[4]) && 7 + (GetU16(&b[2]) & 0x3FFFu) == payloadSize;
    if ((b[2] & 0xC0) != 0 || b.size() < 11) return false;
    uint32_t size = GetU32(&b[2]);
    return size == GetU32(&b[6]) && 11 + uint64_t{size} == payloadSize;
}

std::string_view Text(const std::vector<uint8_t>& v) {
    return {reinterpret_cast<const char*>(v.data()), v.size()};
}

// What a RealAudio header says of its payloads: versions 4 and 5 with the codec, its rate and
// its coded frame size; version 3 is 14.4 only.
std::optional<CodecShape> AudioShape(const MediaProperties& m) {
    const std::vector<uint8_t>& t = m.typeSpecific;
    if (t.size() < 6) return std::nullopt;
    uint16_t version = GetU16(&t[4]);
    std::string codec = CodecName(m);
    if (version == 3 || codec == "lpcJ") return CodecShape{Kind::Ra144};
    if (codec != "dnet" || (version != 4 && version != 5)) return std::nullopt;
    size_t rateAt = version == 4 ? 48 : 54;
    if (t.size() < rateAt + 2) return std::nullopt;
    CodecShape s{Kind::Ac3};
    s.ac3Rate = Ac3RateCode(GetU16(&t[rateAt]));
    s.ac3Frame = GetU32(&t[24]);
    return s;
}

std::optional<CodecShape> ShapeOf(const MediaProperties& m) {
    std::string_view mime = Text(m.mimeType);
    if (mime == "audio/x-pn-realaudio") return AudioShape(m);
    if (mime != "video/x-pn-realvideo") return std::nullopt;
    std::string codec = CodecName(m);
    if (codec == "RV10" || codec == "RV13" || codec == "RV20")
        return CodecShape{Kind::RealVideo, true};
    if (codec == "RV30" || codec == "RV40") return CodecShape{Kind::RealVideo, false};
    return std::nullopt;
}

} // namespace

std::vector<StreamCodec> CodecsOf(const Header& header) {
    uint32_t file = 0;
    for (const HeaderObject& o : header.objects)
        if (const auto* p = std::get_if<FileProperties>(&o)) file = p->duration;
    std::vector<StreamCodec> out;
    for (const HeaderObject& o : header.objects) {
        // Logical streams carry no packets; of two headers of one number, the first is written.
        const auto* m = std::get_if<MediaProperties>(&o);
        if (!m || !IsPhysical(Classify(*m)) ||
            std::any_of(out.begin(), out.end(),
                        [&](const StreamCodec& c) { return c.stream == m->streamNumber; }))
            continue;
        uint32_t duration = m->duration == 0 || file == 0 ? 0 : std::max(m->duration, file);
        out.push_back({m->streamNumber, ShapeOf(*m).value_or(CodecShape{}), duration});
    }
    return out;
}

bool FitsCodec(const CodecShape& shape, std::span<const uint8_t> start, uint32_t payloadSize) {
    switch (shape.kind) {
    case Kind::RealVideo:
        return FitsRealVideo(shape, start, payloadSize);
    case Kind::Ac3:
        return FitsAc3(shape, start, payloadSize);
    case Kind::Ra144:
        return payloadSize != 0 && payloadSize % kRa144Frame == 0;
    case Kind::Unknown:
        break;
    }
    return true;
}

std::optional<uint32_t> Ac3FrameSize(const CodecShape& shape, std::span<const uint8_t> start) {
    auto f = shape.kind == Kind::Ac3 ? Ac3FrameAt(start) : std::nullopt;
    if (!f || (shape.ac3Rate >= 0 && f->rate != shape.ac3Rate)) return std::nullopt;
    return f->size;
}

bool OfOtherCodec(const CodecShape& shape, std::span<const uint8_t> start, uint32_t payloadSize) {
    if (shape.kind == Kind::Unknown) return false;
    if (shape.kind != Kind::Ac3) {
        auto f = Ac3FrameAt(start);
        if (f && f->size == payloadSize) return true;
    }
    return shape.kind != Kind::RealVideo && PackedWithOwnSize(start, payloadSize);
}

} // namespace rmff

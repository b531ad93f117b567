/*
 * Decides what a stream carries and which codec it uses. The mime type is consulted first; the
 * type-specific data settles the kind only when the mime type is not recognised. Codec names come
 * from the type-specific data alone, for streams not classed as logical. In a multi-rate wrapper
 * both searches look at the first encoding only, and go no deeper than one level.
 */
#include "tools/rmff/format/stream_kind.h"

#include "tools/rmff/format/big_endian.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace rmff {
namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
    // substr() stops at the end of the string, so a shorter `s` simply compares unequal.
    return s.substr(0, prefix.size()) == prefix;
}

std::string FourCc(std::span<const uint8_t> bytes, size_t offset) {
    if (bytes.size() < offset + 4) return "?";
    std::string s(reinterpret_cast<const char*>(bytes.data() + offset), 4);
    // Bytes of 0x80 and above fail this test whether char is signed or not.
    bool printable = std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
    return printable ? s : "?";
}

// Real audio headers: version 4 keeps the FourCC as a Pascal string, version 5 as 4 raw bytes.
std::string AudioCodec(std::span<const uint8_t> tsd) {
    // The version is in bytes 4 and 5. Reading the FourCC then needs 66 bytes for version 4 and 70
    // for version 5; shorter data gives "?".
    if (tsd.size() < 6) return "?";
    switch (GetU16(tsd.data() + 4)) {
    case 3:
        return "lpcJ"; // version 3 headers only ever carried 14.4 audio
    case 4:
        return FourCc(tsd, 62);
    case 5:
        return FourCc(tsd, 66);
    default:
        return "?";
    }
}

std::string CodecOf(std::span<const uint8_t> tsd, bool allowMultiRate);

std::string MultiRateCodec(std::span<const uint8_t> tsd) {
    // Skips the "MLTI" id, then a counted table of 16-bit entries, to reach the number of
    // encodings and the first one's length.
    ByteReader r(tsd.subspan(4));
    r.Bytes(size_t{r.U16()} * 2);
    uint16_t encodings = r.U16();
    uint32_t firstLength = r.U32();
    if (!r.Ok() || encodings == 0 || firstLength > r.Remaining()) return "MLTI";
    // The reader began 4 bytes in, so its offset is short by 4. With two table entries it stands
    // at 12 and the encoding begins at byte 16. Passing false stops a nested wrapper from
    // recursing.
    return "MLTI-" + CodecOf(tsd.subspan(r.Offset() + 4, firstLength), false);
}

std::string CodecOf(std::span<const uint8_t> tsd, bool allowMultiRate) {
    static constexpr uint8_t kAudio[] = {'.', 'r', 'a', 0xfd};
    if (tsd.size() >= 4 && std::equal(kAudio, kAudio + 4, tsd.begin())) return AudioCodec(tsd);
    if (allowMultiRate && tsd.size() >= 4 &&
        std::string_view(reinterpret_cast<const char*>(tsd.data()), 4) == "MLTI")
        return MultiRateCodec(tsd);
    if (tsd.size() >= 12 &&
        std::string_view(reinterpret_cast<const char*>(tsd.data() + 4), 4) == "VIDO")
        return FourCc(tsd, 8);
    return "?";
}

// Audio or video by the header in the type-specific data.
std::optional<StreamKind> KindOf(std::span<const uint8_t> tsd, bool allowMultiRate) {
    static constexpr uint8_t kAudio[] = {'.', 'r', 'a', 0xfd};
    if (tsd.size() >= 4 && std::equal(kAudio, kAudio + 4, tsd.begin())) return StreamKind::Audio;
    // Eight bytes are enough to recognise video, while the codec needs twelve, so a header cut
    // between the two is video with codec "?".
    if (tsd.size() >= 8 &&
        std::string_view(reinterpret_cast<const char*>(tsd.data() + 4), 4) == "VIDO")
        return StreamKind::Video;
    if (!allowMultiRate || tsd.size() < 4 ||
        std::string_view(reinterpret_cast<const char*>(tsd.data()), 4) != "MLTI")
        return std::nullopt;
    ByteReader r(tsd.subspan(4));
    r.Bytes(size_t{r.U16()} * 2);
    uint16_t encodings = r.U16();
    uint32_t firstLength = r.U32();
    if (!r.Ok() || encodings == 0 || firstLength > r.Remaining()) return std::nullopt;
    return KindOf(tsd.subspan(r.Offset() + 4, firstLength), false);
}

} // namespace

StreamKind Classify(const MediaProperties& stream) {
    std::string_view mime(reinterpret_cast<const char*>(stream.mimeType.data()),
                          stream.mimeType.size());
    // The exact name and the longer prefixes come before plain "logical-", which would match them
    // all.
    if (mime == "logical-fileinfo") return StreamKind::FileInfo;
    if (StartsWith(mime, "logical-audio/")) return StreamKind::LogicalAudio;
    if (StartsWith(mime, "logical-video/")) return StreamKind::LogicalVideo;
    if (StartsWith(mime, "logical-")) return StreamKind::LogicalOther;
    if (StartsWith(mime, "audio/")) return StreamKind::Audio;
    // "video/text" also skips the fallback below, because it contains "text", and ends as Other.
    if (StartsWith(mime, "video/") && mime != "video/text") return StreamKind::Video;
    // A damaged mime type: the type-specific data still says what the stream is.
    if (!StartsWith(mime, "application/") && !StartsWith(mime, "image/") &&
        mime.find("text") == std::string_view::npos) {
        if (auto kind = KindOf(stream.typeSpecific, true)) return *kind;
    }
    return StreamKind::Other;
}

bool IsPhysical(StreamKind kind) {
    return kind == StreamKind::Audio || kind == StreamKind::Video || kind == StreamKind::Other;
}

bool IsLogical(StreamKind kind) {
    // Defined as the complement, so FileInfo counts as logical and each kind is exactly one of the
    // two.
    return !IsPhysical(kind);
}

const char* KindName(StreamKind kind) {
    switch (kind) {
    case StreamKind::Audio:
        return "audio";
    case StreamKind::Video:
        return "video";
    case StreamKind::Other:
        return "other";
    case StreamKind::LogicalAudio:
        return "logical-audio";
    case StreamKind::LogicalVideo:
        return "logical-video";
    case StreamKind::LogicalOther:
        return "logical-other";
    case StreamKind::FileInfo:
        return "fileinfo";
    }
    return "other";
}

std::string CodecName(const MediaProperties& stream) {
    // "-" means a codec does not apply, unlike "?", which means none could be read.
    if (IsLogical(Classify(stream))) return "-";
    return CodecOf(stream.typeSpecific, true);
}

} // namespace rmff

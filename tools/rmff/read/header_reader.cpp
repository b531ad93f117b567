#include "tools/rmff/read/header_reader.h"

#include "tools/rmff/errors.h"
#include "tools/rmff/format/big_endian.h"
#include "tools/rmff/format/object_id.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>

namespace rmff {
namespace {

// Header objects are held in memory; anything larger is not a real header.
constexpr uint64_t kMaxHeaderBytes = uint64_t{16} << 20;

std::vector<uint8_t> ReadBytes(Window& window, uint64_t offset, uint64_t size) {
    std::vector<uint8_t> out;
    out.reserve(size);
    while (out.size() < size) {
        auto chunk = window.At(offset + out.size(), static_cast<size_t>(std::min<uint64_t>(
                                                        window.Capacity(), size - out.size())));
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

std::vector<uint8_t> ReadFileHeader(Window& window) {
    if (window.Size() == 0) throw InputError("the file is empty");
    auto prefix = window.At(0, kObjectPrefixSize);
    if (!HasId(prefix, kFileId)) throw InputError("not a RealMedia file");
    if (prefix.size() < kObjectPrefixSize) throw InputError("cut off inside the headers");
    uint32_t size = GetU32(prefix.data() + 4);
    // num_headers is the last field: at 12 in the rare 16-byte form, at 14 in the usual one.
    if (size != 16 && size != 18) throw InputError("damaged file header");
    if (window.Size() < size) throw InputError("cut off inside the headers");
    return ReadBytes(window, 0, size);
}

// Object ids are four printable ASCII characters.
bool IsObjectId(std::span<const uint8_t> prefix) {
    return std::all_of(prefix.begin(), prefix.begin() + 4,
                       [](uint8_t c) { return c >= 0x20 && c < 0x7f; });
}

std::string AtOffset(uint64_t offset) {
    return " at offset " + std::to_string(offset);
}

} // namespace

ParsedHeader ReadHeader(Window& window) {
    ParsedHeader parsed;
    parsed.header.fileHeader = ReadFileHeader(window);
    std::optional<FileProperties> properties;
    std::set<uint16_t> streamNumbers;
    auto complete = [&] {
        return properties && !streamNumbers.empty() &&
               streamNumbers.size() >= properties->numStreams;
    };
    uint64_t pos = parsed.header.fileHeader.size();
    for (;;) {
        auto prefix = window.At(pos, kObjectPrefixSize);
        if (HasId(prefix, kDataId)) {
            if (window.Size() - pos < kDataHeaderSize)
                throw InputError("cut off at the start of the media data");
            parsed.dataStart = pos + kDataHeaderSize;
            break;
        }
        if (prefix.size() < kObjectPrefixSize) throw InputError("cut off before the media data");
        uint32_t size = GetU32(prefix.data() + 4);
        bool damaged = size < kObjectPrefixSize || !IsObjectId(prefix);
        bool cut = pos + size > window.Size();
        bool tooLarge = pos + size > kMaxHeaderBytes;
        if ((damaged || cut || tooLarge) && complete()) {
            parsed.dataStart = pos;
            break;
        }
        if (damaged) throw InputError("damaged header object" + AtOffset(pos));
        if (cut) throw InputError("cut off inside the headers");
        if (tooLarge) throw InputError("header objects too large" + AtOffset(pos));
        bool isIndex = HasId(prefix, kIndexId);
        bool isProperties = HasId(prefix, kPropertiesId);
        bool isMedia = HasId(prefix, kMediaId);
        if (!isIndex) {
            auto bytes = ReadBytes(window, pos, size);
            if (isProperties) {
                FileProperties p;
                if (properties || !ParseFileProperties(bytes, p))
                    throw InputError("damaged file properties" + AtOffset(pos));
                properties = p;
                parsed.header.objects.emplace_back(std::move(p));
            } else if (isMedia) {
                MediaProperties m;
                if (!ParseMediaProperties(bytes, m))
                    throw InputError("damaged stream header" + AtOffset(pos));
                if (!streamNumbers.insert(m.streamNumber).second)
                    throw InputError("two stream headers use number " +
                                     std::to_string(m.streamNumber));
                parsed.header.objects.emplace_back(std::move(m));
            } else {
                parsed.header.objects.emplace_back(RawObject{std::move(bytes)});
            }
        }
        pos += size;
    }
    if (!properties) throw InputError("no file properties header");
    if (streamNumbers.empty()) throw InputError("no stream headers");
    return parsed;
}

} // namespace rmff

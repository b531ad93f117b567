#include "tools/rmff/read/header_reader.h"

#include "tools/rmff/errors.h"
#include "tools/rmff/format/big_endian.h"
#include "tools/rmff/format/object_id.h"
#include "tools/rmff/format/stream_kind.h"
#include "tools/rmff/read/packet_header.h"
#include "tools/rmff/read/packet_info.h"

#include <algorithm>
#include <bit>
#include <map>
#include <optional>
#include <string>

namespace rmff {
namespace {

constexpr size_t kPropertiesSize = 50;
constexpr size_t kMediaFixedSize = 46;
constexpr size_t kScanChunk = 64 * 1024;
// Text before the file header looked through for it (HTTP headers and an error page).
constexpr uint64_t kLeadingTextBytes = 64 * 1024;
// Packets looked at to learn which stream numbers the data uses.
constexpr int kSurveyPackets = 4096;
constexpr uint64_t kSurveyBytes = uint64_t{8} << 20;
constexpr uint64_t kSurveyGap = 64 * 1024;
// A number that names no stream is one damage gave a stream's packets, not a lost stream, when
// its packets are this many times fewer than that stream's, and of the one size all of them have.
constexpr uint64_t kDamagedNumberRarity = 16;

// How near the average payload of a number's packets is to a header's: 1 the same, 0 far off.
double Closeness(double average, double header) {
    return 1.0 - std::min(1.0, std::abs(average - header) / std::max(average, header));
}
constexpr uint64_t kOneSizePackets = 8;

std::string AtOffset(uint64_t offset) {
    return " at offset " + std::to_string(offset);
}

// Bytes that are not printable show as '?', so event texts stay readable: 4D 00 50 52 gives
// "M?PR". A prefix cut short by the end of the file gives a shorter text.
std::string Id(std::span<const uint8_t> prefix) {
    std::string id;
    for (size_t i = 0; i < 4 && i < prefix.size(); ++i)
        id += prefix[i] >= 0x20 && prefix[i] < 0x7f ? static_cast<char>(prefix[i]) : '?';
    return id;
}

// Object ids are four printable ASCII characters.
bool IsObjectId(std::span<const uint8_t> prefix) {
    return prefix.size() >= 4 && std::all_of(prefix.begin(), prefix.begin() + 4,
                                             [](uint8_t c) { return c >= 0x20 && c < 0x7f; });
}

class Reader {
public:
    explicit Reader(Window& window) : w_(window), size_(window.Size()) {}

    ParsedHeader Read() {
        uint64_t pos = ReadFileHeader();
        for (;;) {
            if (pos >= size_) throw InputError("cut off before the media data");
            // A copy: the checks below may refill the window.
            std::vector<uint8_t> prefix =
                ReadBytes(pos, std::min<uint64_t>(kObjectPrefixSize, size_ - pos));
            if (HasId(prefix, kDataId)) {
                if (size_ - pos < kDataHeaderSize)
                    throw InputError("cut off at the start of the media data");
                out_.account.Add(pos, kDataHeaderSize, Share::Kept);
                out_.dataStart = pos + kDataHeaderSize;
                break;
            }
            if (prefix.size() < kObjectPrefixSize)
                throw InputError("cut off before the media data");
            uint64_t declared = GetU32(prefix.data() + 4);
            bool printable = IsObjectId(prefix);
            if (!Known(prefix) && DamagedDataAt(pos)) {
                Mended(pos, kDataHeaderSize,
                       "DATA header id \"" + Id(prefix) + "\", its packets follow");
                out_.dataStart = pos + kDataHeaderSize;
                break;
            }
            if (auto known = NearKnownId(prefix); known && Fits(pos, declared) &&
                                                  StartsSomething(pos + declared) &&
                                                  TakeRenamed(pos, declared, known)) {
                pos += declared;
                continue;
            }
            // Known objects are taken when their content agrees with their size, others when
            // what follows them starts something.
            if (printable && Fits(pos, declared) && Parses(pos, declared) &&
                (Known(prefix) || StartsSomething(pos + declared))) {
                Take(pos, declared);
                pos += declared;
                continue;
            }
            if (auto size = ContentSize(pos); size && *size != declared && Fits(pos, *size) &&
                                              Parses(pos, *size) && StartsSomething(pos + *size)) {
                Mended(pos, *size,
                       Id(prefix) + " size " + std::to_string(declared) + ", set to " +
                           std::to_string(*size) + " from its content");
                Take(pos, *size);
                pos += *size;
                continue;
            }
            if (printable && Fits(pos, declared) && HasId(prefix, kMediaId) &&
                StartsSomething(pos + declared)) {
                if (TakeMediaMended(pos, declared)) {
                    pos += declared;
                    continue;
                }
            }
            if (auto resume = Resync(pos + 1)) {
                Dropped(pos, resume->first - pos,
                        resume->second ? "no DATA header before the packets"
                                       : "damaged header object \"" + Id(prefix) + "\"");
                pos = resume->first;
                if (resume->second) {
                    out_.dataStart = pos;
                    break;
                }
                continue;
            }
            // Only a header object that checks out so far shows that the file ends inside it.
            if (Known(prefix) && declared >= kObjectPrefixSize &&
                declared <= kMaxHeaderObjectBytes && pos + declared > size_)
                throw InputError("cut off inside the headers");
            if (!streams_.empty()) {
                // Damage where the next object should be: the packet walk skips it.
                out_.dataStart = pos;
                break;
            }
            throw InputError("damaged headers" + AtOffset(pos) +
                             ": no stream header and no media data found after them");
        }
        if (streams_.empty()) throw InputError("no stream headers");
        MatchStreamNumbers();
        FindLostStreams();
        if (!properties_) {
            // Saving allowed and perfect play, as ffmpeg writes.
            FileProperties rebuilt;
            rebuilt.flags = 3;
            out_.header.objects.insert(out_.header.objects.begin(), std::move(rebuilt));
            Mended(out_.header.fileHeader.size(), 0, "file properties rebuilt");
        }
        if (skippedObjects_ > 0)
            Dropped(skippedAt_, skippedBytes_,
                    std::to_string(skippedObjects_) +
                        " header objects past what is held in memory (" +
                        std::to_string(kMaxHeaderObjects) + " objects, " +
                        std::to_string(kMaxHeaderBytes >> 20) + " MiB)");
        for (const ByteRange& r : out_.account.Settle(out_.dataStart))
            Dropped(r.offset, r.size, "");
        std::stable_sort(
            out_.events.begin(), out_.events.end(),
            [](const WalkEvent& a, const WalkEvent& b) { return a.offset < b.offset; });
        return std::move(out_);
    }

private:
    // Reads the file header; returns where the objects after it start.
    uint64_t ReadFileHeader() {
        if (size_ == 0) throw InputError("the file is empty");
        uint64_t start = FileHeaderStart();
        if (start > 0) Dropped(0, start, "text before the file header");
        std::vector<uint8_t> prefix =
            ReadBytes(start, std::min<uint64_t>(kObjectPrefixSize, size_ - start));
        if (prefix.size() < kObjectPrefixSize) throw InputError("cut off inside the headers");
        uint32_t size = GetU32(prefix.data() + 4);
        // num_headers is the last field: at 12 in the rare 16-byte form, at 14 in the usual one.
        if (size != 16 && size != 18) {
            if (size_ < start + 18 || !StartsSomething(start + 18))
                throw InputError("damaged file header");
            Mended(start, 18, ".RMF size " + std::to_string(size) + ", set to 18");
            size = 18;
        }
        if (size_ < start + size) throw InputError("cut off inside the headers");
        out_.header.fileHeader = ReadBytes(start, size);
        if (!HasId(out_.header.fileHeader, kFileId)) {
            Mended(start, size, "file header id \"" + Id(prefix) + "\", set to \".RMF\"");
            std::copy_n(kFileId, 4, out_.header.fileHeader.begin());
        }
        out_.account.Add(start, size, Share::Kept);
        PutU32(out_.header.fileHeader.data() + 4, size); // where it was mended
        return start + size;
    }

    // A file header at `at`, followed by what must follow one; with `damagedId`, one whose id
    // has one byte damaged, of the usual size, followed by file or stream properties.
    bool FileHeaderAt(uint64_t at, bool damagedId) {
        std::vector<uint8_t> b = ReadBytes(at, std::min<uint64_t>(kObjectPrefixSize, size_ - at));
        if (b.size() < kObjectPrefixSize) return !damagedId && at == 0 && HasId(b, kFileId);
        uint32_t size = GetU32(b.data() + 4);
        auto followed = [&](bool cont) {
            auto next = w_.At(at + size, 4);
            return HasId(next, kPropertiesId) || HasId(next, kMediaId) ||
                   (cont && HasId(next, "CONT"));
        };
        if (damagedId) {
            int differ = 0;
            for (size_t i = 0; i < 4; ++i)
                differ += b[i] != static_cast<uint8_t>(kFileId[i]);
            return differ == 1 && size == 18 && followed(false);
        }
        if (!HasId(b, kFileId)) return false;
        return at == 0 ||
               ((size == 16 || size == 18) && GetU16(b.data() + 8) <= 1 && followed(true));
    }

    // Where the file header is: at the start, with its id whole or one byte of it damaged; or
    // after leading text (a saved HTTP response's headers, an error page before them).
    uint64_t FileHeaderStart() {
        if (FileHeaderAt(0, false) || FileHeaderAt(0, true)) return 0;
        uint64_t limit = std::min<uint64_t>(size_, kLeadingTextBytes);
        for (uint64_t at = 1; at < limit; ++at) {
            uint8_t c = w_.At(at - 1, 1)[0];
            if (c != '\r' && c != '\n' && c != '\t' && (c < 0x20 || c >= 0x7f)) break;
            if (w_.At(at, 1)[0] == '.' && FileHeaderAt(at, false)) return at;
        }
        throw InputError("not a RealMedia file");
    }

    // Copies a range that may be larger than the window, piece by piece. The range must lie inside
    // the file, since the loop ends only when all of it has been read; callers check this first.
    std::vector<uint8_t> ReadBytes(uint64_t offset, uint64_t size) {
        std::vector<uint8_t> out;
        out.reserve(size);
        while (out.size() < size) {
            auto chunk =
                w_.At(offset + out.size(),
                      static_cast<size_t>(std::min<uint64_t>(w_.Capacity(), size - out.size())));
            out.insert(out.end(), chunk.begin(), chunk.end());
        }
        return out;
    }

    // Sizes come from 32-bit fields, so the 64-bit sum does not wrap. The lower bound also keeps
    // an object with size 0 from holding the walk in place.
    bool Fits(uint64_t pos, uint64_t size) const {
        return size >= kObjectPrefixSize && pos + size <= size_;
    }

    // The object's content agrees with its size. Known objects are read; others are taken as
    // they are.
    bool Parses(uint64_t pos, uint64_t size) {
        auto prefix = w_.At(pos, kObjectPrefixSize);
        if (HasId(prefix, kPropertiesId)) {
            // The upper bound is tested before the object is copied, so a damaged size cannot ask
            // for gigabytes of memory.
            if (size < kPropertiesSize || size > kMaxHeaderObjectBytes) return false;
            // Version 0 has exactly the known fields.
            if (GetU16(prefix.data() + 8) == 0 && size != kPropertiesSize) return false;
            FileProperties p;
            return ParseFileProperties(ReadBytes(pos, size), p);
        }
        // Only the sum of the length fields is checked here, without a copy. Take parses the
        // stream header later and throws if that fails.
        if (HasId(prefix, kMediaId)) return ContentSize(pos) == size;
        if (HasId(prefix, "CONT")) return ContentSize(pos) == size;
        return true;
    }

    // The size an object's own fields give: PROP (version 0), MDPR and CONT.
    std::optional<uint64_t> ContentSize(uint64_t pos) {
        auto prefix = w_.At(pos, kObjectPrefixSize);
        if (HasId(prefix, kPropertiesId))
            return GetU16(prefix.data() + 8) == 0 ? std::optional<uint64_t>(kPropertiesSize)
                                                  : std::nullopt;
        if (HasId(prefix, kMediaId)) {
            // The strings are stepped over, not read. With a name of 12 bytes, a mime type of 20
            // and 78 bytes of type-specific data, the size is 40 + 13 + 21 + 4 + 78 = 156. It may
            // reach past the end of the file, so callers also use Fits.
            uint64_t at = pos + 40;
            auto name = w_.At(at, 1);
            if (name.empty()) return std::nullopt;
            at += 1 + name[0];
            auto mime = w_.At(at, 1);
            if (mime.empty()) return std::nullopt;
            at += 1 + mime[0];
            auto tsd = w_.At(at, 4);
            if (tsd.size() < 4) return std::nullopt;
            return at + 4 + GetU32(tsd.data()) - pos;
        }
        if (HasId(prefix, "CONT")) {
            // Four strings follow the prefix, each behind a 16-bit length. Lengths 5, 0, 11 and 0
            // give 4 * 2 + 16 = 24 bytes after the prefix.
            uint64_t at = pos + kObjectPrefixSize;
            for (int i = 0; i < 4; ++i) {
                auto n = w_.At(at, 2);
                if (n.size() < 2) return std::nullopt;
                at += 2 + GetU16(n.data());
            }
            return at - pos;
        }
        return std::nullopt;
    }

    static bool Known(std::span<const uint8_t> prefix) {
        return HasId(prefix, kPropertiesId) || HasId(prefix, kMediaId) || HasId(prefix, "CONT");
    }

    // Something an object can be followed by: the end of the file, another object (a known one
    // perhaps cut off by the end), the DATA header or packets.
    bool StartsSomething(uint64_t pos) {
        if (pos >= size_) return pos == size_;
        auto prefix = w_.At(pos, kObjectPrefixSize);
        if (HasId(prefix, kDataId)) return true;
        if (prefix.size() < kObjectPrefixSize) return Known(prefix) || HasId(prefix, kIndexId);
        uint64_t size = GetU32(prefix.data() + 4);
        // A known id is enough even if the object runs past the end, as in a file cut short. An
        // unknown id must also fit, because four printable bytes turn up easily in other data.
        if ((Known(prefix) || HasId(prefix, kIndexId)) && size >= kObjectPrefixSize) return true;
        if (IsObjectId(prefix) && Fits(pos, size)) return true;
        // One packet header is weak evidence, so three in a row are asked for.
        return !streams_.empty() && PacketChainAt(pos, 3);
    }

    // A plausible packet header of any stream.
    std::optional<uint16_t> PacketAt(uint64_t pos) {
        auto b = w_.At(pos, 13);
        if (b.size() < 12) return std::nullopt;
        PacketCandidate c = ReadPacketHeader(b, pos, nullptr);
        if (!c.Strict() || b.size() < PacketHeaderSize(c.version) || pos + c.length > size_)
            return std::nullopt;
        return c.length;
    }

    // Follows packets by their lengths. A chain may end early at the end of the file or at an
    // index or DATA id, but only after one good packet, so an empty tail is no chain. What follows
    // the last link is not looked at.
    bool PacketChainAt(uint64_t pos, int links) {
        for (int k = 0; k < links; ++k) {
            if (pos == size_) return k > 0;
            auto id = w_.At(pos, 4);
            if (k > 0 && (HasId(id, kIndexId) || HasId(id, kDataId))) return true;
            auto length = PacketAt(pos);
            if (!length) return false;
            pos += *length;
        }
        return true;
    }

    // A DATA header with one byte of its id damaged, and packets behind it.
    bool DamagedDataAt(uint64_t pos) {
        auto b = w_.At(pos, kDataHeaderSize);
        // This needs no stream header, so it also works when damage comes early. The packets
        // behind it make up for the wrong byte in the id.
        if (b.size() < kDataHeaderSize || GetU16(b.data() + 8) != 0) return false;
        int same = 0;
        for (int i = 0; i < 4; ++i)
            same += b[static_cast<size_t>(i)] == static_cast<uint8_t>(kDataId[i]);
        return same >= 3 && PacketChainAt(pos + kDataHeaderSize, 3);
    }

    // The next object that checks out (first) or packets (second true) after damage.
    std::optional<std::pair<uint64_t, bool>> Resync(uint64_t from) {
        for (uint64_t pos = from; pos < size_;) {
            auto chunk = w_.At(pos, kScanChunk);
            for (size_t i = 0; i < chunk.size(); ++i) {
                uint8_t c = chunk[i];
                // A cheap filter on the first byte before the costly checks: P, M, C and D begin
                // the ids looked for, and 0 is the high byte of a packet's version, which is 0 or
                // 1.
                if (c != 'P' && c != 'M' && c != 'C' && c != 'D' && c != 0) continue;
                uint64_t at = pos + i;
                auto prefix = w_.At(at, kObjectPrefixSize);
                bool known = HasId(prefix, kPropertiesId) || HasId(prefix, kMediaId) ||
                             HasId(prefix, "CONT");
                std::optional<std::pair<uint64_t, bool>> found;
                if (HasId(prefix, kDataId)) {
                    auto b = w_.At(at, kDataHeaderSize);
                    // Two packets suffice here, against three for packets alone, because the
                    // intact id is evidence too. A DATA header with nothing behind it is accepted
                    // at the very end of the file.
                    if (b.size() == kDataHeaderSize && GetU16(b.data() + 8) == 0 &&
                        (at + kDataHeaderSize == size_ || PacketChainAt(at + kDataHeaderSize, 2)))
                        found = std::pair{at, false};
                } else if (known && prefix.size() == kObjectPrefixSize) {
                    uint64_t size = GetU32(prefix.data() + 4);
                    // The id's letters can occur by chance inside damaged data, so size, content
                    // and what follows must all agree.
                    if (Fits(at, size) && Parses(at, size) && StartsSomething(at + size))
                        found = std::pair{at, false};
                } else if (c == 0 && !streams_.empty() && PacketChainAt(at, 3)) {
                    found = std::pair{at, true};
                }
                if (found) return found;
                chunk = w_.At(pos, kScanChunk); // the checks may have moved the window
            }
            pos += chunk.size();
        }
        return std::nullopt;
    }

    void Take(uint64_t pos, uint64_t size) {
        auto prefix = w_.At(pos, kObjectPrefixSize);
        // An old index counts as kept: it is rebuilt.
        if (HasId(prefix, kIndexId)) {
            out_.account.Add(pos, size, Share::Kept);
            return;
        }
        if (HasId(prefix, kMediaId)) {
            if (streams_.size() >= kMaxStreams)
                throw InputError("more than " + std::to_string(kMaxStreams) + " stream headers");
            if (size > kMaxHeaderObjectBytes)
                throw InputError("stream header too large" + AtOffset(pos));
            MediaProperties m;
            if (!ParseMediaProperties(ReadBytes(pos, size), m))
                throw InputError("damaged stream header" + AtOffset(pos));
            out_.account.Add(pos, size, Share::Kept);
            AddStream(pos, std::move(m));
            return;
        }
        if (HasId(prefix, kPropertiesId)) {
            FileProperties p;
            if (properties_ || !ParseFileProperties(ReadBytes(pos, size), p)) {
                Dropped(pos, size, "a second file properties object");
                return;
            }
            properties_ = pos;
            out_.account.Add(pos, size, Share::Kept);
            out_.header.objects.emplace_back(std::move(p));
            return;
        }
        // Objects copied as they are: only so many are held.
        if (size > kMaxHeaderObjectBytes || kept_ + size > kMaxHeaderBytes ||
            out_.header.objects.size() >= kMaxHeaderObjects) {
            if (skippedObjects_++ == 0) skippedAt_ = pos;
            skippedBytes_ += size;
            out_.account.Add(pos, size, Share::Dropped);
            return;
        }
        out_.account.Add(pos, size, Share::Kept);
        kept_ += size;
        std::vector<uint8_t> bytes = ReadBytes(pos, size);
        PutU32(bytes.data() + 4, static_cast<uint32_t>(size)); // where the size was mended
        out_.header.objects.emplace_back(RawObject{std::move(bytes)});
    }

    // A stream header whose size is right and one of whose length fields is not: the name or
    // mime length a flipped bit away that makes the fields add up (and the mime readable), else
    // the type-specific length the size leaves.
    bool TakeMediaMended(uint64_t pos, uint64_t size) {
        // Unlike Take, this returns false at the limits, and the caller then treats the object as
        // damage.
        if (size > kMaxHeaderObjectBytes || streams_.size() >= kMaxStreams) return false;
        auto mended = MendMedia(ReadBytes(pos, size));
        if (!mended) return false;
        Mended(pos, size, mended->second);
        AddStream(pos, std::move(mended->first));
        return true;
    }

    // The object read as a stream header, its length fields mended where they disagree with its
    // size.
    static std::optional<std::pair<MediaProperties, std::string>>
    MendMedia(std::vector<uint8_t> bytes) {
        auto parse = [](const std::vector<uint8_t>& b) -> std::optional<MediaProperties> {
            MediaProperties m;
            if (!ParseMediaProperties(b, m) || !m.trailing.empty() || !ReadableMime(m.mimeType))
                return std::nullopt;
            return m;
        };
        if (bytes.size() < kMediaFixedSize) return std::nullopt;
        if (auto m = parse(bytes)) return std::pair{std::move(*m), std::string()};
        size_t nameAt = 40;
        size_t mimeAt = nameAt + 1 + bytes[nameAt];
        std::optional<std::pair<MediaProperties, std::string>> found;
        int fits = 0;
        for (auto [at, what] : {std::pair{nameAt, "name"}, std::pair{mimeAt, "mime type"}}) {
            if (at >= bytes.size()) continue;
            uint8_t stored = bytes[at];
            for (int bit = 0; bit < 8; ++bit) {
                bytes[at] = static_cast<uint8_t>(stored ^ (1u << bit));
                if (auto m = parse(bytes)) {
                    ++fits;
                    found = std::pair{std::move(*m), std::string("stream header ") + what +
                                                         " length " + std::to_string(stored) +
                                                         ", set to " + std::to_string(bytes[at])};
                }
            }
            bytes[at] = stored;
        }
        if (fits == 1) return found;
        // Any value of the name length, where only one makes the other lengths add up to the
        // size (the name is free text, the mime type readable).
        if (fits == 0) {
            uint8_t stored = bytes[nameAt];
            for (int value = 0; value < 256; ++value) {
                bytes[nameAt] = static_cast<uint8_t>(value);
                if (value == stored) continue;
                if (auto m = parse(bytes)) {
                    ++fits;
                    found = std::pair{std::move(*m), "stream header name length " +
                                                         std::to_string(stored) + ", set to " +
                                                         std::to_string(value)};
                }
            }
            bytes[nameAt] = stored;
            if (fits == 1) return found;
        }
        if (fits > 1 || mimeAt >= bytes.size()) return std::nullopt;
        size_t tsdAt = mimeAt + 1 + bytes[mimeAt];
        if (tsdAt + 4 > bytes.size()) return std::nullopt;
        uint32_t stored = GetU32(&bytes[tsdAt]);
        uint32_t left = static_cast<uint32_t>(bytes.size() - tsdAt - 4);
        PutU32(&bytes[tsdAt], left);
        auto m = parse(bytes);
        if (!m) return std::nullopt;
        return std::pair{std::move(*m), "stream header type-specific length " +
                                            std::to_string(stored) + ", set to " +
                                            std::to_string(left) + " from its size"};
    }

    // A mime type as writers write them: printable, "type/subtype" or "logical-...".
    static bool ReadableMime(const std::vector<uint8_t>& mime) {
        std::string text(mime.begin(), mime.end());
        return !text.empty() &&
               std::all_of(text.begin(), text.end(), [](char c) { return c > 0x20 && c < 0x7f; }) &&
               (text.find('/') != std::string::npos || text.rfind("logical-", 0) == 0);
    }

    // A known object id with one byte damaged.
    static const char* NearKnownId(std::span<const uint8_t> prefix) {
        if (prefix.size() < 4 || Known(prefix)) return nullptr;
        // These ids differ from each other in all four places, so an id one byte from one of them
        // cannot be as near to another, and the order of the list does not matter.
        for (const char* id : {kPropertiesId, kMediaId, "CONT"}) {
            int differ = 0;
            for (size_t i = 0; i < 4; ++i)
                differ += prefix[i] != static_cast<uint8_t>(id[i]);
            if (differ == 1) return id;
        }
        return nullptr;
    }

    // An object whose id is one byte from a known one's and whose content is that object's.
    bool TakeRenamed(uint64_t pos, uint64_t size, const char* id) {
        // The id is changed in a copy, and an event is recorded only after the content has passed,
        // so a false return leaves the reader's state as it was.
        if (size > kMaxHeaderObjectBytes) return false;
        std::vector<uint8_t> bytes = ReadBytes(pos, size);
        std::string what = "object id \"" + Id(bytes) + "\", set to \"" + id + "\"";
        std::copy_n(id, 4, bytes.begin());
        if (HasId(bytes, kMediaId)) {
            if (streams_.size() >= kMaxStreams) return false;
            auto mended = MendMedia(std::move(bytes));
            if (!mended) return false;
            Mended(pos, size, mended->second.empty() ? what : what + ", " + mended->second);
            AddStream(pos, std::move(mended->first));
            return true;
        }
        if (HasId(bytes, kPropertiesId)) {
            FileProperties p;
            if (properties_ || size != kPropertiesSize || GetU16(bytes.data() + 8) != 0 ||
                !ParseFileProperties(bytes, p))
                return false;
            Mended(pos, size, what);
            properties_ = pos;
            out_.header.objects.emplace_back(std::move(p));
            return true;
        }
        // The one id left has four strings behind 16-bit lengths. They must end exactly at the
        // object's size.
        uint64_t at = kObjectPrefixSize;
        int fields = 0;
        for (; fields < 4 && at + 2 <= bytes.size(); ++fields)
            at += 2 + GetU16(&bytes[at]);
        if (fields < 4 || at != size || kept_ + size > kMaxHeaderBytes) return false;
        Mended(pos, size, what);
        kept_ += size;
        out_.header.objects.emplace_back(RawObject{std::move(bytes)});
        return true;
    }

    void AddStream(uint64_t pos, MediaProperties m) {
        // The object's index is its place in the list before it is appended, so this line must
        // come first.
        streams_.push_back({pos, out_.header.objects.size()});
        out_.header.objects.emplace_back(std::move(m));
    }

    // The argument is the header's place among the stream headers, not its stream number. The
    // reference holds only until an object is added or inserted.
    MediaProperties& Stream(size_t i) {
        return std::get<MediaProperties>(out_.header.objects[streams_[i].object]);
    }

    // Stream headers whose number no packet uses, or that share one, take the numbers that
    // packets use and no header has: one a flipped bit away, else the one whose packets are of
    // the size the header gives.
    void MatchStreamNumbers() {
        std::map<uint16_t, Usage>& used = used_;
        Survey([&](uint16_t stream, uint32_t payload) {
            auto& u = used[stream];
            u.oneSize = u.oneSize && (u.packets == 0 || u.size == payload);
            u.size = payload;
            ++u.packets;
            u.payload += payload;
        });
        std::map<uint16_t, std::vector<size_t>> byNumber;
        std::vector<size_t> physical;
        for (size_t i = 0; i < streams_.size(); ++i) {
            if (!IsPhysical(Classify(Stream(i)))) continue;
            physical.push_back(i);
            byNumber[Stream(i).streamNumber].push_back(i);
        }
        std::vector<uint16_t> unclaimed;
        for (const auto& [number, u] : used)
            if (u.packets >= 2 && !byNumber.count(number) && !DamagedNumber(number))
                unclaimed.push_back(number);
        if (unclaimed.empty()) {
            for (const auto& [number, list] : byNumber)
                if (list.size() > 1)
                    throw InputError("two stream headers use number " + std::to_string(number));
            return;
        }
        auto average = [&](uint16_t number) {
            const Usage& u = used[number];
            return u.packets ? double(u.payload) / double(u.packets) : 0.0;
        };
        // Headers that may have lost their number: unused ones, and all that share one.
        std::vector<size_t> open;
        for (size_t i : physical) {
            uint16_t n = Stream(i).streamNumber;
            if (!used.count(n) || used[n].packets < 2 || byNumber[n].size() > 1) open.push_back(i);
        }
        for (uint16_t number : unclaimed) {
            std::optional<size_t> best;
            double bestScore = 0;
            for (size_t i : open) {
                const MediaProperties& m = Stream(i);
                // A header whose own number packets use stays, unless the other number's packets
                // fit its packet size better: few of a stream's own packets may be seen.
                if (used.count(m.streamNumber) && byNumber[m.streamNumber].size() == 1 &&
                    m.avgPacketSize > 0 &&
                    Closeness(average(m.streamNumber), m.avgPacketSize) >=
                        Closeness(average(number), m.avgPacketSize))
                    continue;
                double score = std::popcount(unsigned{m.streamNumber} ^ number) == 1 ? 1.0 : 0.0;
                if (m.avgPacketSize > 0) {
                    double a = average(number), b = m.avgPacketSize;
                    score += 1.0 - std::min(1.0, std::abs(a - b) / std::max(a, b));
                }
                // A header that shares its number with one whose packets fit it better stays.
                if (byNumber[m.streamNumber].size() > 1 && used.count(m.streamNumber) &&
                    m.avgPacketSize > 0) {
                    double own = average(m.streamNumber), b = m.avgPacketSize;
                    score -= 1.0 - std::min(1.0, std::abs(own - b) / std::max(own, b));
                }
                if (!best || score > bestScore) {
                    best = i;
                    bestScore = score;
                }
            }
            if (!best) break;
            MediaProperties& m = Stream(*best);
            Mended(streams_[*best].offset, 0,
                   "stream number " + std::to_string(m.streamNumber) + ", set to " +
                       std::to_string(number) + ", the number its packets use");
            auto& list = byNumber[m.streamNumber];
            list.erase(std::find(list.begin(), list.end(), *best));
            m.streamNumber = number;
            byNumber[number].push_back(*best);
            open.erase(std::find(open.begin(), open.end(), *best));
        }
        for (const auto& [number, list] : byNumber)
            if (list.size() > 1)
                throw InputError("two stream headers use number " + std::to_string(number));
    }

    // Numbers that packets use and no stream header has: the header is lost, and so is what its
    // packets hold, but they are packets and must not be taken for damage.
    void FindLostStreams() {
        for (const auto& [number, u] : used_) {
            bool headed = false;
            for (size_t i = 0; i < streams_.size() && !headed; ++i)
                headed = Stream(i).streamNumber == number;
            // A single packet is too little to call a stream lost, as its number may itself be
            // damage.
            if (u.packets >= 2 && !headed && !DamagedNumber(number))
                out_.lostStreams.push_back(number);
        }
    }

    // The packets that use `number` are those of one stream with the number damaged: a flipped
    // bit away from it, of the one size its packets have, and rare among them. The walk mends
    // their number where their time fits.
    bool DamagedNumber(uint16_t number) {
        const Usage& u = used_.at(number);
        if (!u.oneSize) return false;
        int streams = 0;
        for (size_t i = 0; i < streams_.size(); ++i) {
            uint16_t n = Stream(i).streamNumber;
            auto it = used_.find(n);
            if (std::popcount(unsigned{n} ^ number) != 1 || it == used_.end()) continue;
            const Usage& h = it->second;
            // Three packets under the odd number need at least 48 in the neighbouring stream, all
            // with the same payload size.
            if (h.oneSize && h.packets >= kOneSizePackets && h.size == u.size &&
                u.packets * kDamagedNumberRarity <= h.packets)
                ++streams;
        }
        // If two streams fit, it is unclear whose packets these are, so the number is not put down
        // to damage.
        return streams == 1;
    }

    // Walks the first packets, whatever their stream numbers.
    template <typename Fn> void Survey(Fn&& record) {
        uint64_t pos = out_.dataStart;
        uint64_t end = std::min(size_, pos + kSurveyBytes);
        for (int n = 0; n < kSurveyPackets && pos < end;) {
            auto id = w_.At(pos, kDataHeaderSize);
            if (HasId(id, kDataId) && id.size() == kDataHeaderSize) {
                pos += kDataHeaderSize;
                continue;
            }
            if (HasId(id, kIndexId)) return;
            auto length = PacketAt(pos);
            // A packet is counted only if its length leads to another packet, an index, a DATA
            // header or the end, which keeps damaged lengths out of the averages.
            if (length && PacketChainAt(pos, 2)) {
                auto b = w_.At(pos, 13);
                uint16_t version = GetU16(b.data());
                record(GetU16(b.data() + 4),
                       static_cast<uint32_t>(*length - PacketHeaderSize(version)));
                pos += *length;
                ++n;
                continue;
            }
            // Past damage, the next position with three linked packets is sought byte by byte. If
            // there is none within the gap, the survey ends with what it has.
            uint64_t limit = std::min(end, pos + kSurveyGap);
            uint64_t next = pos + 1;
            while (next < limit && !PacketChainAt(next, 3))
                ++next;
            if (next >= limit) return;
            pos = next;
        }
    }

    void Mended(uint64_t offset, uint64_t size, std::string what) {
        out_.account.Add(offset, size, Share::Mended);
        out_.events.push_back(
            {WalkEvent::Kind::HeaderMended, offset, size, false, std::move(what)});
    }

    void Dropped(uint64_t offset, uint64_t size, std::string what) {
        bool zeros = true;
        for (uint64_t at = offset; at < offset + size && zeros;) {
            auto chunk =
                w_.At(at, static_cast<size_t>(std::min<uint64_t>(kScanChunk, offset + size - at)));
            if (chunk.empty()) break;
            zeros = std::all_of(chunk.begin(), chunk.end(), [](uint8_t b) { return b == 0; });
            at += chunk.size();
        }
        out_.account.Add(offset, size, Share::Dropped);
        out_.events.push_back({WalkEvent::Kind::HeaderRange, offset, size, zeros, std::move(what)});
    }

    struct StreamAt {
        uint64_t offset;
        size_t object;
    };
    struct Usage {
        uint64_t packets = 0, payload = 0;
        uint32_t size = 0;   // of the last payload
        bool oneSize = true; // every payload has that size
    };

    Window& w_;
    uint64_t size_;
    ParsedHeader out_;
    // Set once file properties have been taken; while it is empty, a later object may still supply
    // them.
    std::optional<uint64_t> properties_;
    std::vector<StreamAt> streams_;
    std::map<uint16_t, Usage> used_; // packets and payload bytes by stream number, surveyed
    uint64_t kept_ = 0;
    size_t skippedObjects_ = 0;
    uint64_t skippedAt_ = 0, skippedBytes_ = 0;
};

} // namespace

// Each call needs a fresh Reader, because Read moves its result out and leaves the rest of its
// state used up.
ParsedHeader ReadHeader(Window& window) {
    return Reader(window).Read();
}

} // namespace rmff

/*
 * Works out what lies after the media data and enters those bytes in the walk's account. The tail
 * is searched backward from the end of the file and the old index forward from where the walk
 * stopped, so a complete tail is still found when the index is cut off. The walk's end and end
 * offset must be set before; the account is changed only once both searches are done.
 */
#include "tools/rmff/read/trailer.h"

#include "tools/rmff/format/big_endian.h"
#include "tools/rmff/format/object_id.h"

#include <string>

namespace rmff {
namespace {

constexpr uint64_t kId3Size = 128;
constexpr uint64_t kMetadataEndSize = 12;

// The complete tail found from the end of the file, not starting before `notBefore`.
std::optional<ByteRange> CompleteTail(Window& window, uint64_t notBefore) {
    uint64_t end = window.Size();
    uint64_t start = end;
    if (end >= notBefore + kId3Size && HasId(window.At(end - kId3Size, 3), kId3Id)) {
        // The metadata footer is looked for in front of the tag, and the tag alone is the tail if
        // none fits. In a file of 1000 bytes the tag starts at 872 and the footer at 860; a size
        // of 60 there puts the metadata at 800, a tail of 200 bytes.
        end -= kId3Size;
        start = end;
    }
    if (end >= notBefore + kMetadataEndSize) {
        auto footer = window.At(end - kMetadataEndSize, kMetadataEndSize);
        uint64_t size = GetU32(footer.data() + 8);
        // Wraps round when a damaged size is too large, so it is used only after the bound below
        // holds.
        uint64_t metadata = end - kMetadataEndSize - size;
        if (HasId(footer, kMetadataEndId) && size >= 8 &&
            size <= end - kMetadataEndSize - notBefore) {
            auto head = window.At(metadata, 8);
            if (HasId(head, kMetadataId) && GetU32(head.data() + 4) == size) start = metadata;
        }
    }
    if (start == window.Size()) return std::nullopt;
    return ByteRange{start, window.Size() - start, false};
}

// Skips the INDX objects starting at `pos`; returns where they end, or nothing when cut off.
// An object whose record count disagrees with its size is listed: the index is rebuilt, but the
// file was damaged.
std::optional<uint64_t> SkipIndex(Window& window, uint64_t pos, std::vector<WalkEvent>& events) {
    for (;;) {
        auto head = window.At(pos, kIndexHeaderSize);
        if (!HasId(head, kIndexId)) return pos;
        if (head.size() < kObjectPrefixSize) return std::nullopt;
        uint64_t size = GetU32(head.data() + 4);
        // A size of 0 would keep the loop at the same place for ever.
        if (size < kObjectPrefixSize || pos + size > window.Size()) return std::nullopt;
        if (head.size() == kIndexHeaderSize && size >= kIndexHeaderSize) {
            uint32_t count = GetU32(head.data() + 10);
            uint64_t bySize = (size - kIndexHeaderSize) / kIndexRecordSize;
            if (count != bySize)
                events.push_back({WalkEvent::Kind::HeaderMended, pos, 0, false,
                                  "INDX record count " + std::to_string(count) + ", its size " +
                                      "holds " + std::to_string(bySize) +
                                      " (the index is rebuilt)"});
        }
        pos += size;
    }
}

bool StartsTail(Window& window, uint64_t pos) {
    auto id = window.At(pos, 4);
    return HasId(id, kMetadataId) || HasId(id, kMetadataEndId) || HasId(id, kId3Id);
}

Trailer Read(Window& window, const WalkSummary& walk) {
    Trailer trailer;
    if (walk.end == DataEnd::EndOfFile) return trailer;
    trailer.metadata = CompleteTail(window, walk.endOffset);
    uint64_t pos = walk.endOffset;
    if (walk.end == DataEnd::Index) {
        auto after = SkipIndex(window, pos, trailer.events);
        trailer.indexCut = !after;
        trailer.cutFrom = pos;
        if (!after) return trailer;
        trailer.index = ByteRange{pos, *after - pos, false};
        pos = *after;
    }
    // A tail that starts here is whole only if the complete one begins at this very place: a tag
    // found at the end of the file does not vouch for broken metadata before it.
    trailer.metadataCut =
        StartsTail(window, pos) && !(trailer.metadata && trailer.metadata->offset == pos);
    trailer.cutFrom = pos;
    return trailer;
}

} // namespace

Trailer ReadTrailer(Window& window, WalkSummary& walk) {
    Trailer trailer = Read(window, walk);
    ByteAccount& account = walk.account;
    if (trailer.index) account.Add(trailer.index->offset, trailer.index->size, Share::Kept);
    if (trailer.metadata)
        account.Add(trailer.metadata->offset, trailer.metadata->size, Share::Kept);
    if (trailer.indexCut || trailer.metadataCut) {
        // The dropped range stops where a complete tail starts, which is already entered as kept:
        // cut from 500 with a tail at 800, 300 bytes are dropped.
        uint64_t end = trailer.metadata && trailer.metadata->offset > trailer.cutFrom
                           ? trailer.metadata->offset
                           : window.Size();
        account.Add(trailer.cutFrom, end - trailer.cutFrom, Share::Dropped);
    }
    return trailer;
}

} // namespace rmff

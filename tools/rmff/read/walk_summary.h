#pragma once

#include "tools/rmff/read/byte_account.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rmff {

// One thing the walk left out or mended, for the report.
struct WalkEvent {
    enum class Kind {
        Range,        // bytes that hold no usable packet
        Packet,       // a packet dropped for what its header says (reason given)
        Mended,       // a packet kept with damaged header fields mended (reason given)
        HeaderRange,  // header bytes left out (reason given)
        HeaderMended, // a header object or field mended (reason given)
        Skipped,      // bytes left out whole: a copy of the file, another file (reason given)
    };
    Kind kind = Kind::Range;
    uint64_t offset = 0;
    uint64_t size = 0;
    bool zeros = false;
    std::string reason;
};

enum class DataEnd { EndOfFile, Index, Metadata };

struct WalkSummary {
    static constexpr size_t kMaxListed = 1000;

    DataEnd end = DataEnd::EndOfFile;
    uint64_t endOffset = 0;
    uint64_t zeroTail = 0;              // zero-filled bytes at the end of the file
    std::optional<ByteRange> cutPacket; // the last packet, cut off by the end of the file
    std::vector<WalkEvent> events;      // the first kMaxListed, in file order
    uint64_t droppedRanges = 0;         // ranges and packets left out, listed or not
    uint64_t droppedBytes = 0;
    uint64_t duplicates = 0; // packets left out as exact copies of one already kept
    uint64_t mended = 0;
    uint64_t unlistedDrops = 0; // past kMaxListed
    uint64_t unlistedDroppedBytes = 0;
    uint64_t unlistedMends = 0;
    uint32_t dataChunks = 1;
    uint64_t announced = 0; // packets the DATA headers passed say they hold
    uint64_t found = 0;     // packet headers found, kept or not
    struct LostStream {
        uint16_t stream = 0;
        uint64_t packets = 0, bytes = 0;
    };
    std::vector<LostStream> lostStreams; // packets of streams whose header is lost
    // Where the bytes of the data went, from the start of the packets to the end of the file.
    ByteAccount account;

    // Counts a drop or a mend; lists it while fewer than kMaxListed are. Its bytes go to the
    // account as `share`, by default as its kind says (mended, or dropped).
    void Record(WalkEvent event, std::optional<Share> share = std::nullopt);
    // Names bytes the account found no range for: lost all the same.
    void RecordUnclaimed(const std::vector<ByteRange>& unclaimed);

private:
    void Listed(WalkEvent event);
};

} // namespace rmff

#pragma once

#include "tools/rmff/io/window.h"

#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace rmff {

struct PacketInfo {
    uint64_t offset = 0;
    uint16_t version = 0;
    uint16_t length = 0; // header and payload
    uint16_t stream = 0;
    uint32_t timestamp = 0;
    bool keyframe = false;
};

inline uint32_t PayloadSize(const PacketInfo& p) {
    return p.length - (p.version == 0 ? 12u : 13u);
}

struct ByteRange {
    uint64_t offset = 0;
    uint64_t size = 0;
    bool zeros = false; // every byte of the range is zero
};

enum class DataEnd { EndOfFile, Index, Metadata };

struct WalkSummary {
    static constexpr size_t kMaxListed = 16;

    DataEnd end = DataEnd::EndOfFile;
    uint64_t endOffset = 0;
    uint64_t zeroTail = 0;              // zero-filled bytes at the end of the file
    std::optional<ByteRange> cutPacket; // the last packet, cut off by the end of the file
    std::vector<ByteRange> dropped;     // the first kMaxListed unusable ranges
    uint64_t droppedRanges = 0;
    uint64_t droppedBytes = 0;
    uint32_t dataChunks = 1;
};

// Walks the packets of every DATA object, skipping what cannot be a packet: cut-off packets,
// zero-filled tails and holes, and damaged ranges, after which it re-synchronises on a chain of
// plausible packet headers.
class PacketWalker {
public:
    // Walks from `dataStart`, normally just after the first DATA header; `streams` are the
    // numbers of the streams that carry packets.
    PacketWalker(Window& window, uint64_t dataStart, std::span<const uint16_t> streams);

    // The next intact packet, or nullptr once the data has ended.
    const PacketInfo* Next();
    // Header and payload of the packet Next() returned; valid until the next call.
    std::span<const uint8_t> Bytes();

    // Where the data can end at the latest (the file less its zero-filled tail).
    uint64_t Limit() const { return zeroStart_; }
    const WalkSummary& Summary() const { return summary_; }

private:
    enum class Fit { Good, PastEnd, Bad };

    Fit Examine(uint64_t pos, std::optional<uint32_t> previous, PacketInfo& out);
    bool Fits(uint64_t pos, uint64_t length) const;
    bool EndsData(uint64_t pos);
    bool DataHeaderAt(uint64_t pos);
    bool IndexHeaderAt(uint64_t pos);
    bool ChainAt(uint64_t pos);
    bool ResumesAt(uint64_t pos);
    std::optional<uint64_t> Resync(uint64_t from, bool& zeros);
    void Drop(uint64_t from, uint64_t to, bool zeros);
    void FlushDropped();
    void Finish(DataEnd end);

    Window& window_;
    uint64_t fileEnd_;
    uint64_t zeroStart_;
    std::bitset<65536> streams_;
    uint64_t pos_;
    std::optional<uint32_t> previous_;
    std::optional<ByteRange> pendingDrop_;
    PacketInfo current_;
    bool done_ = false;
    WalkSummary summary_;
};

} // namespace rmff

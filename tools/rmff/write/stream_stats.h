#pragma once

#include "tools/rmff/read/packet_info.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rmff {

struct IndexRecord {
    uint32_t timestamp = 0;
    uint32_t offset = 0;      // of the packet header in the written file
    uint32_t packetCount = 0; // packets written before it, all streams
};

// What is measured of one written stream: sizes, duration and its thinned key frame index.
class StreamStats {
public:
    // At most one index record per this many ms keeps the index small for long files.
    static constexpr uint32_t kIndexSpacingMs = 1000;
    // Past this many records every other one goes and the spacing doubles, so that memory stays
    // flat whatever the duration (a stream of days).
    static constexpr size_t kMaxIndexRecords = 16384;

    void Add(const PacketInfo& packet, uint32_t offset, uint32_t packetsBefore);

    uint32_t Packets() const { return packets_; }
    uint32_t MaxPayload() const { return maxPayload_; }
    uint32_t AvgPayload() const {
        return packets_ ? static_cast<uint32_t>(payload_ / packets_) : 0;
    }
    // Last timestamp plus one frame interval, measured from `startTime`, or from the first
    // timestamp where `startTime` is later (a damaged start time). Where the packets show no
    // interval (one frame, or every packet at one time, as 14.4 audio has), it is `frameMs`
    // (the header's frame rate), and a stream all at one time lasts what its payload takes at
    // `avgBitRate`.
    uint32_t Duration(uint32_t startTime, uint32_t frameMs = 0, uint32_t avgBitRate = 0) const;
    const std::vector<IndexRecord>& Index() const { return index_; }

private:
    uint32_t packets_ = 0;
    uint64_t payload_ = 0;
    uint32_t maxPayload_ = 0;
    uint32_t maxTimestamp_ = 0;
    uint32_t minTimestamp_ = 0;
    uint32_t lastTimestamp_ = 0;
    uint32_t frameStep_ = 0; // smallest forward step between consecutive packets
    std::vector<IndexRecord> index_;
    uint64_t spacing_ = kIndexSpacingMs;
};

} // namespace rmff

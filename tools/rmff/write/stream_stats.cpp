/*
 * Accumulates one stream's totals packet by packet, with a sparse key frame index held under a
 * fixed cap. Add expects packets in written order, since it compares each with the one before.
 * Duration derives the length from those totals.
 */
#include "tools/rmff/write/stream_stats.h"

#include <algorithm>

namespace rmff {

void StreamStats::Add(const PacketInfo& packet, uint32_t offset, uint32_t packetsBefore) {
    uint32_t payload = PayloadSize(packet);
    // Equal or backward timestamps give no step, so the unsigned subtraction can't wrap.
    if (packets_ > 0 && packet.timestamp > lastTimestamp_) {
        uint32_t step = packet.timestamp - lastTimestamp_;
        frameStep_ = frameStep_ == 0 ? step : std::min(frameStep_, step);
    }
    maxTimestamp_ = packets_ == 0 ? packet.timestamp : std::max(maxTimestamp_, packet.timestamp);
    minTimestamp_ = packets_ == 0 ? packet.timestamp : std::min(minTimestamp_, packet.timestamp);
    lastTimestamp_ = packet.timestamp;
    ++packets_;
    payload_ += payload;
    maxPayload_ = std::max(maxPayload_, payload);
    auto spaced = [&] {
        return index_.empty() || packet.timestamp >= index_.back().timestamp + spacing_;
    };
    if (!packet.keyframe || !spaced()) return;
    if (index_.size() == kMaxIndexRecords) {
        size_t kept = 0;
        for (size_t i = 0; i < index_.size(); i += 2)
            index_[kept++] = index_[i];
        index_.resize(kept);
        spacing_ *= 2;
    }
    // Thinning drops the last record and doubles the spacing, so test again: with records each
    // second up to 16383000, the last becomes 16382000 and 16384000 just fits.
    if (spaced()) index_.push_back({packet.timestamp, offset, packetsBefore});
}

uint32_t StreamStats::Duration(uint32_t startTime, uint32_t frameMs, uint32_t avgBitRate) const {
    if (packets_ == 0) return 0;
    startTime = std::min(startTime, minTimestamp_);
    uint64_t span = maxTimestamp_ - startTime;
    uint64_t step = frameStep_;
    // Bytes to milliseconds: 1000 bytes at 16000 bits per second last 500.
    if (step == 0 && maxTimestamp_ == minTimestamp_ && packets_ > 1 && avgBitRate > 0)
        step = payload_ * 8000 / avgBitRate;
    else if (step == 0)
        step = frameMs;
    return static_cast<uint32_t>(std::min<uint64_t>(span + step, UINT32_MAX));
}

} // namespace rmff

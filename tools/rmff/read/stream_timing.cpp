#include "tools/rmff/read/stream_timing.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace rmff {
namespace {

// A stream whose first packets never stepped back in time is held to its own step after this
// many; until then (and for streams that do step back) a wide margin applies.
constexpr uint32_t kLearnPackets = 32;
// After that, what a stream's timing and sizes are is looked at again every so many packets.
constexpr uint32_t kLearnEvery = 8;
constexpr uint32_t kWideMarginMs = 500;
// How far past twice its headers' duration a stream's time is not the file's.
constexpr uint64_t kPastDurationMs = 10'000;
constexpr uint32_t kMaxLearnedBackMs = 10'000;
// Packets of one length that show a stream's one size before its constant size is learnt.
constexpr uint32_t kFewPackets = 4;
// A stream's pace (time per byte of the file) is known after this many packets over this long;
// a time is in its place within the slack and half the time the pace gives for the bytes since
// its last packet (rates vary).
constexpr uint32_t kPacePackets = 16;
constexpr uint32_t kPaceMs = 1'000;
constexpr double kPlaceSlackMs = 2'000;

// What is learnt of a stream's timing and sizes: its typical step (the median of the last
// forward steps, once there are four), and whether its last packets all had one of at most two
// lengths (constant bit rate audio).
void Learn(StreamState& s) {
    size_t n = std::min<size_t>(s.stepCount, s.steps.size());
    if (n >= 4) {
        std::array<uint32_t, 8> sorted = s.steps;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(n / 2),
                         sorted.begin() + static_cast<std::ptrdiff_t>(n));
        s.typicalStep = sorted[n / 2];
    }
    s.constant = false;
    if (s.packets < s.lengths.size()) return;
    uint16_t first = s.lengths[0], second = first;
    for (uint16_t l : s.lengths) {
        if (l == first || l == second) continue;
        if (second != first) return;
        second = l;
    }
    s.constant = true;
    s.sizes = {first, second};
}

} // namespace

void Observe(StreamState& s, uint32_t ts, uint32_t readTs, uint16_t version, uint8_t group,
             uint16_t length) {
    if (s.seen) {
        if (ts < s.lastTs) {
            s.backSeen = true;
            s.maxBack = std::min(kMaxLearnedBackMs, std::max(s.maxBack, s.lastTs - ts));
        } else if (ts > s.lastTs) {
            s.steps[s.stepCount++ % s.steps.size()] = ts - s.lastTs;
        } else {
            s.repeatSeen = true;
        }
    }
    if (!s.seen) s.firstTs = ts;
    s.maxTs = s.seen ? std::max({s.maxTs, ts, readTs}) : std::max(ts, readTs);
    s.seen = true;
    s.lastTs = ts;
    s.version = version;
    if (version == 0 && group != 0) s.groupsZero = false;
    s.lengths[s.packets % s.lengths.size()] = length;
    ++s.packets;
    if (s.packets % kLearnEvery == 0 || s.packets < kLearnPackets) Learn(s);
}

void Place(StreamState& s, uint64_t offset) {
    if (s.packets == 1) s.firstOffset = offset;
    s.lastOffset = offset;
}

bool FarFromPlace(const StreamState& s, uint64_t offset, uint32_t ts) {
    if (s.packets < kPacePackets || s.lastTs < s.firstTs + kPaceMs || offset <= s.lastOffset ||
        s.lastOffset <= s.firstOffset)
        return false;
    double perByte = double(s.lastTs - s.firstTs) / double(s.lastOffset - s.firstOffset);
    double advance = double(offset - s.lastOffset) * perByte;
    double expected = double(s.lastTs) + advance;
    return std::abs(double(ts) - expected) > kPlaceSlackMs + advance / 2;
}

bool Sized(const StreamState& s, uint16_t length) {
    return s.constant && (length == s.sizes[0] || length == s.sizes[1]);
}

bool OfOneSize(const StreamState& s, uint16_t length) {
    if (s.constant) return Sized(s, length);
    if (s.packets < kFewPackets || s.packets > s.lengths.size()) return false;
    return std::all_of(s.lengths.begin(), s.lengths.begin() + s.packets,
                       [length](uint16_t l) { return l == length; });
}

bool SizedAbout(const StreamState& s, uint16_t length) {
    auto near = [length](uint16_t size) {
        return std::abs(int{length} - int{size}) <= std::max(16, size / 16);
    };
    return s.constant && (near(s.sizes[0]) || near(s.sizes[1]));
}

bool FitsBetween(uint32_t ts, const StreamState& s, uint32_t next) {
    if (!s.seen) return ts <= next;
    uint64_t p = s.lastTs, n = next;
    if (ts == p || ts == n) return s.repeatSeen;
    if (!(p < ts && ts < n)) return false;
    uint64_t step = s.typicalStep;
    return step == 0 || (2 * (n - p) >= 3 * step && 2 * (ts - p) >= step && 2 * (n - ts) >= step);
}

bool PastDuration(const StreamState& s, uint32_t ts) {
    return s.headerDuration != 0 && ts > 2 * uint64_t{s.headerDuration} + kPastDurationMs;
}

uint32_t Margin(const StreamState& s) {
    if (s.packets >= kLearnPackets && !s.backSeen) return s.typicalStep;
    return std::max(kWideMarginMs, 2 * s.maxBack);
}

bool InStep(uint32_t ts, const StreamState& s) {
    return s.seen && ts >= s.lastTs && ts <= uint64_t{s.lastTs} + Margin(s);
}

bool OutOfSequence(uint32_t ts, const StreamState& s, const Ahead& ahead) {
    if (InStep(ts, s)) return false;
    uint64_t m = Margin(s);
    // Only neighbours that agree with each other show where the sequence is.
    if (s.seen && ahead.low &&
        std::max(s.lastTs, *ahead.low) - std::min(s.lastTs, *ahead.low) > kMaxBackStepMs)
        return false;
    if (s.seen && ahead.low) {
        if (ts > std::max(s.lastTs, *ahead.low) + m) return true;
        return ts + m < s.lastTs && *ahead.high + m >= s.lastTs;
    }
    if (!s.seen && ahead.low) return ts > *ahead.low + m;
    return false;
}

bool Near(uint32_t ts, const StreamState& s, const Ahead& ahead) {
    auto close = [ts](uint32_t other) {
        return std::abs(int64_t{ts} - int64_t{other}) <= kMaxBackStepMs;
    };
    // Data from later in the file kept here: the packets of its block are each other's
    // neighbours, the last of it too.
    bool nearDisplaced = s.displacedLow <= s.displacedHigh &&
                         uint64_t{ts} + kMaxBackStepMs >= s.displacedLow &&
                         ts <= uint64_t{s.displacedHigh} + kMaxBackStepMs;
    return (s.seen && close(s.lastTs)) || (ahead.low && close(*ahead.low)) ||
           (ahead.high && close(*ahead.high)) || nearDisplaced;
}

std::optional<uint32_t> MendTimestamp(uint32_t ts, const StreamState& s, const Ahead& ahead) {
    if (!ahead.low) return std::nullopt;
    uint64_t m = Margin(s);
    uint64_t lo = 0, hi = *ahead.low + m;
    if (s.seen) {
        uint64_t low = std::min(s.lastTs, *ahead.low);
        lo = low > m ? low - m : 0;
        hi = std::max(s.lastTs, *ahead.low) + m;
    }
    std::optional<uint32_t> found;
    for (int bit = 0; bit < 32; ++bit) {
        uint32_t x = ts ^ (uint32_t{1} << bit);
        if (x < lo || x > hi || OutOfSequence(x, s, ahead)) continue;
        if (found) return std::nullopt;
        found = x;
    }
    return found;
}

std::optional<uint32_t> MendPastDuration(uint32_t ts, const StreamState& s) {
    if (s.headerDuration == 0) return std::nullopt;
    uint64_t m = Margin(s);
    uint64_t lo = s.seen && s.lastTs > m ? s.lastTs - m : 0, hi = uint64_t{s.headerDuration} + m;
    std::optional<uint32_t> found;
    for (int bit = 0; bit < 32; ++bit) {
        uint32_t x = ts ^ (uint32_t{1} << bit);
        if (x < lo || x > hi) continue;
        if (found) return std::nullopt;
        found = x;
    }
    return found;
}

StreamTable::StreamTable(std::span<const uint16_t> streams, std::span<const uint16_t> lost)
    : slots_(size_t{UINT16_MAX} + 1, 0) {
    auto add = [this](uint16_t s, bool isLost) {
        if (slots_[s] != 0) return;
        list_.push_back(s);
        slots_[s] = static_cast<uint32_t>(list_.size());
        states_.emplace_back().lost = isLost;
    };
    for (uint16_t s : streams)
        add(s, false);
    for (uint16_t s : lost)
        add(s, true);
}

} // namespace rmff

// The rules that judge a packet's timestamp against its stream's sequence, and mend it where one
// flipped bit puts it back. Several rows come from fuzz findings: a timestamp is judged only
// where its neighbours agree, and against up to four packets ahead, so that one damaged packet
// ahead does not decide.
#include "tools/rmff/read/stream_timing.h"

#include "tests/support/param_name.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace tooltest {
namespace {

using rmff::Ahead;
using rmff::StreamState;

// The packets a stream kept before: `count` from `first`, `step` apart; with `back`, every
// fourth steps back by that much (B-frames, interleaved audio).
struct History {
    uint32_t first = 0, step = 0, count = 0, back = 0;
};

StreamState Kept(const History& h) {
    StreamState s;
    uint32_t ts = h.first;
    for (uint32_t i = 0; i < h.count; ++i) {
        uint32_t at = h.back && i % 4 == 3 ? ts - h.back : ts;
        rmff::Observe(s, at, at, 0, 0, 500);
        ts += h.step;
    }
    return s;
}

struct Row {
    const char* name;
    History history;
    Ahead ahead;
    uint32_t ts;
    bool out;
    std::optional<uint32_t> mended; // what MendTimestamp gives a timestamp out of sequence
    friend void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }
};

constexpr uint32_t kFar = uint32_t{1} << 20;

class StreamTimingTest : public ::testing::TestWithParam<Row> {};

TEST_P(StreamTimingTest, JudgesAndMendsTheTimestamp) {
    const Row& r = GetParam();
    StreamState s = Kept(r.history);
    EXPECT_EQ(rmff::OutOfSequence(r.ts, s, r.ahead), r.out);
    if (r.out) {
        EXPECT_EQ(rmff::MendTimestamp(r.ts, s, r.ahead), r.mended);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, StreamTimingTest,
    ::testing::Values(
        Row{"nothing ahead judges nothing", {1000, 40, 5}, {}, 1160 + kFar, false, {}},
        Row{"first packet near the packets ahead", {}, {1000, 1080}, 1400, false, {}},
        Row{"first packet far past the packets ahead", {}, {1000, 1080}, 1000 + kFar, true, 1000},
        Row{"in step with both sides", {1000, 40, 5}, {1200, 1240}, 1190, false, {}},
        Row{"far past the last and the packets ahead",
            {1000, 40, 5},
            {1200, 1240},
            1200 + kFar,
            true,
            1200},
        Row{"far behind while the packets ahead return",
            {0, 40, 40},
            {1600, 1640},
            1600 ^ 1024,
            true,
            1600},
        Row{"behind together with the packets ahead", {5000, 40, 5}, {900, 950}, 944, false, {}},
        Row{"neighbours that disagree judge nothing",
            {1000, 40, 5},
            {60'000, 60'040},
            1000 + kFar,
            false,
            {}},
        Row{"one damaged packet ahead does not vouch",
            {1000, 40, 5},
            {1200, 1200 + kFar},
            1200 + kFar,
            true,
            1200},
        Row{"the wide margin holds early on", {1000, 40, 5}, {1200, 1240}, 1600, false, {}},
        Row{"a learnt step narrows the margin", {0, 40, 40}, {1600, 1640}, 1600 + 128, true, 1600},
        Row{"a stream that steps back keeps a wide margin",
            {0, 40, 40, 100},
            {1600, 1640},
            1600 + 128,
            false,
            {}},
        Row{"two flipped bits that each fit mend nothing",
            {1000, 40, 5},
            {1200, 1240},
            1792,
            true,
            std::nullopt}),
    testsupport::RowName());

// Where a mended time may go: where its stream misses a packet.
struct PlaceRow {
    const char* name;
    History history;
    uint32_t next;
    uint32_t ts;
    bool fits;
    friend void PrintTo(const PlaceRow& r, std::ostream* os) { *os << r.name; }
};

class StreamPlaceTest : public ::testing::TestWithParam<PlaceRow> {};

TEST_P(StreamPlaceTest, TellsWhetherATimeFitsBetweenItsNeighbours) {
    const PlaceRow& r = GetParam();
    EXPECT_EQ(rmff::FitsBetween(r.ts, Kept(r.history), r.next), r.fits);
}

INSTANTIATE_TEST_SUITE_P(
    Places, StreamPlaceTest,
    ::testing::Values(
        PlaceRow{"in the gap of a missing packet", {0, 40, 40}, 1640, 1600, true},
        PlaceRow{"between neighbours one step apart", {0, 40, 40}, 1600, 1580, false},
        PlaceRow{"at a neighbour's time where times are distinct", {0, 40, 40}, 1640, 1560, false},
        PlaceRow{
            "at a neighbour's time where packets share times", {0, 40, 40, 40}, 1560, 1520, true},
        PlaceRow{"behind the last packet", {0, 40, 40}, 1640, 1500, false}),
    testsupport::RowName());

} // namespace
} // namespace tooltest

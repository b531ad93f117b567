// Repair of damaged files: what survives is derived from the fixture's packet layout.
#include "tests/support/temp_dir.h"
#include "tests/tool/support/ffmpeg.h"
#include "tests/tool/support/files.h"
#include "tests/tool/support/fixtures.h"
#include "tests/tool/support/rm_checker.h"
#include "tests/tool/support/tool.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tooltest {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

// One damaged input and what its repair must give. `kept` is in ascending order, because packet i
// of the output is compared with source packet kept[i]. `line` is matched as a substring, so the
// start of a message is enough.
struct Damaged {
    std::vector<uint8_t> bytes;
    std::vector<size_t> kept; // indices of the source packets that must survive
    std::string line;         // expected on standard output
    bool keepsTail = false;   // the input's metadata tail is complete and must be copied
};

// The metadata tail of a built fixture: from RMMD to the end.
std::vector<uint8_t> TailOf(const std::vector<uint8_t>& b) {
    // The first match wins, so the four letters must not occur earlier in the fixture. Without a
    // match the tail is empty.
    static const std::string id = "RMMD";
    auto at = std::search(b.begin(), b.end(), id.begin(), id.end());
    return {at, b.end()};
}

using Damage = std::function<Damaged(std::vector<uint8_t>, const Layout&)>;

// An empty `dropped` keeps every packet, in file order.
std::vector<size_t> AllBut(const Layout& l, std::vector<size_t> dropped) {
    std::vector<size_t> kept;
    for (size_t i = 0; i < l.packets.size(); ++i)
        if (std::find(dropped.begin(), dropped.end(), i) == dropped.end()) kept.push_back(i);
    return kept;
}

// Indices 0 to n - 1: what is left when the file is cut at or inside packet n.
std::vector<size_t> FirstN(size_t n) {
    std::vector<size_t> kept(n);
    for (size_t i = 0; i < n; ++i)
        kept[i] = i;
    return kept;
}

size_t Middle(const Layout& l) {
    return l.packets.size() / 2;
}

// Stream 0 of rv10_ac3.rm is video.
size_t MiddleVideo(const Layout& l) {
    // The search runs forward without a bound, so a video packet must exist at or after the
    // middle.
    size_t k = Middle(l);
    while (l.packets[k].stream != 0)
        ++k;
    return k;
}

// The length of the middle packet, in a stream whose packets all have one `size`, set to
// `length`: mended, the packet kept whole.
Damage LengthMended(uint16_t length, uint32_t size) {
    // Captured by value, because the lambda is stored in kCases and runs after the arguments are
    // gone. Only the length field, two bytes into the packet, is changed; `size` serves the
    // expected line alone. LengthMended(20, 430) expects "length 20, set to 430".
    return [=](std::vector<uint8_t> b, const Layout& l) {
        size_t k = Middle(l);
        PutU16(b, l.packets[k].offset + 2, length);
        return Damaged{b, AllBut(l, {}),
                       "mended: packet of " + std::to_string(size) + " bytes at offset " +
                           std::to_string(l.packets[k].offset) + ": length " +
                           std::to_string(length) + ", set to " + std::to_string(size)};
    };
}

// A point inside the payload leaves the packet's own header readable: with a 12-byte header and
// 100 payload bytes it is offset + 62.
uint64_t MidPayload(const LPacket& p) {
    return p.offset + p.HeaderSize() + p.payload.size() / 2;
}

// Zeroes [from, to): a packet survives when its own header and the next one are intact.
Damaged ZeroHole(std::vector<uint8_t> b, const Layout& l, uint64_t from, uint64_t to) {
    std::fill(b.begin() + static_cast<std::ptrdiff_t>(from),
              b.begin() + static_cast<std::ptrdiff_t>(to), 0);
    // A header is intact when its 12 bytes end before the hole or start after it. The index past
    // the last packet counts as intact, so the last packet needs no successor.
    auto intact = [&](size_t i) {
        return i >= l.packets.size() || l.packets[i].offset + 12 <= from ||
               l.packets[i].offset >= to;
    };
    std::vector<size_t> kept;
    // A packet that starts before the hole and runs into it is lost through its successor's
    // header. With a hole from the payload of packet k into that of k + 3, packets k to k + 3 are
    // lost and k + 4 is the next one kept.
    for (size_t i = 0; i < l.packets.size(); ++i)
        if (intact(i) && intact(i + 1)) kept.push_back(i);
    size_t first = 0;
    // Ends at the first lost packet, so the hole must touch at least one packet header.
    while (intact(first) && intact(first + 1))
        ++first;
    size_t next = first;
    while (next < l.packets.size() && !(intact(next) && intact(next + 1)))
        ++next;
    // The walk resumes at the next packet, at the DATA object before it, or at the index.
    uint64_t resume = next < l.packets.size() ? l.packets[next].offset : l.dataEnd;
    // A DATA header takes 18 bytes. When one stands right before the next packet and starts at or
    // after the end of the hole, it is undamaged, and the dropped range ends where it begins.
    if (std::count(l.dataObjects.begin(), l.dataObjects.end(), resume - 18) && resume - 18 >= to)
        resume -= 18;
    // The dropped range is counted from the start of the first lost packet, not from the first
    // zero byte, as that packet's intact header goes with it.
    return {b, kept,
            "dropped: " + std::to_string(resume - l.packets[first].offset) +
                " damaged bytes at offset " + std::to_string(l.packets[first].offset)};
}

// The caller works out `kept` and `line`; nothing here checks them against `at`.
Damaged CutAt(std::vector<uint8_t> b, uint64_t at, std::vector<size_t> kept, std::string line) {
    b.resize(at);
    return {b, kept, line};
}

// The damage is a function and not ready-made bytes, since offsets are known only once the fixture
// has been read. PrintTo makes a failure show the case's name.
struct RepairCase {
    const char* name;
    const char* fixture;
    Damage damage;
    bool ffmpegReadsPackets = true; // ffmpeg reads no version 1 packets
    friend void PrintTo(const RepairCase& c, std::ostream* os) { *os << c.name; }
};

const RepairCase kCases[] = {
    {"Intact", "rv10_ac3.rm",
     [](auto b, const Layout& l) {
         return Damaged{b, AllBut(l, {}), "repaired: "};
     }},
    {"CutInsidePayload", "rv10_ac3.rm",
     [](auto b, const Layout& l) {
         // Packet k has begun but is incomplete, so only packets 0 to k - 1 remain.
         size_t k = Middle(l);
         return CutAt(b, MidPayload(l.packets[k]), FirstN(k), "dropped: cut-off packet");
     }},
    {"CutInsidePacketHeader", "rv10_ac3.rm",
     [](auto b, const Layout& l) {
         size_t k = Middle(l);
         // Five bytes are less than a packet header, so not even the packet's timestamp is whole.
         return CutAt(b, l.packets[k].offset + 5, FirstN(k), "dropped: cut-off packet");
     }},
    {"CutOnPacketBoundary", "rv10_ac3.rm",
     [](auto b, const Layout& l) {
         size_t k = Middle(l);
         // No packet is left in part, so the expected line is the plain summary.
         return CutAt(b, l.packets[k].offset, FirstN(k), "repaired: ");
     }},
    {"RichIntact", "rich.rm",
     [](auto b, const Layout& l) {
         return Damaged{b, AllBut(l, {}), "repaired: ", true};
     }},
    {"CutInsideSecondDataHeader", "rich.rm",
     [](auto b, const Layout& l) {
         // Counts the packets of the first DATA object; the cut then leaves 8 of the second
         // header's 18 bytes, which is the number in the expected line.
         size_t before = 0;
         while (l.packets[before].offset < l.dataObjects[1])
             ++before;
         return CutAt(b, l.dataObjects[1] + 8, FirstN(before), "dropped: 8 damaged bytes");
     }},
    {"DamageRunningIntoSecondDataObject", "rich.rm",
     [](auto b, const Layout& l) {
         // `last` becomes the final packet before the second DATA object. The hole begins in the
         // packet before it and stops right at the object, so two packets are lost and the second
         // DATA header survives.
         size_t last = 0;
         while (l.packets[last + 1].offset < l.dataObjects[1])
             ++last;
         Damaged d = ZeroHole(b, l, MidPayload(l.packets[last - 1]), l.dataObjects[1]);
         d.keepsTail = true;
         return d;
     }},
    {"DamageRunningIntoIndex", "rich.rm",
     [](auto b, const Layout& l) {
         // The hole runs from the third-last packet to the end of the packets, so three are lost
         // and no later packet exists: the dropped range ends at the index.
         size_t n = l.packets.size();
         Damaged d = ZeroHole(b, l, MidPayload(l.packets[n - 3]), l.dataEnd);
         d.keepsTail = true;
         return d;
     }},
    // Audio packets all of one size: a damaged length is mended.
    {"MultiRateV1LengthTooSmall", "multirate_v1.rm", LengthMended(20, 431), false},
    {"CutInsideIndex", "rich.rm",
     [](auto b, const Layout& l) {
         // The cut lies behind the last packet, so every packet survives. The metadata tail is
         // gone with the rest, hence keepsTail stays false.
         return CutAt(b, l.dataEnd + 30, AllBut(l, {}), "dropped: cut-off index");
     }},
    {"CutInsideMetadataTail", "rich.rm",
     [](auto b, const Layout& l) {
         auto rmmd = std::search(b.begin() + static_cast<std::ptrdiff_t>(l.dataEnd), b.end(),
                                 std::begin("RMMD"), std::end("RMMD") - 1);
         // Ten bytes of the tail remain, and an incomplete tail must not be copied.
         return CutAt(b, static_cast<uint64_t>(rmmd - b.begin()) + 10, AllBut(l, {}),
                      "dropped: cut-off metadata tail");
     }},
    {"ZeroFilledTail", "rv10_ac3.rm",
     [](auto b, const Layout& l) {
         size_t k = Middle(l);
         // The zeros also cover whatever followed the packets, so packet k and all after it are
         // lost.
         std::fill(b.begin() + static_cast<std::ptrdiff_t>(MidPayload(l.packets[k])), b.end(), 0);
         return Damaged{b, FirstN(k), "dropped: zero-filled tail of"};
     }},
    {"ZeroPaddingAfterCompleteFile", "rv10_ac3.rm",
     [](auto b, const Layout& l) {
         // Only padding is added behind the complete file, so no packet may be lost.
         b.resize(b.size() + 100000, 0);
         return Damaged{b, AllBut(l, {}), "dropped: zero-filled tail of"};
     }},
    {"ZeroFilledHole", "rv10_ac3.rm",
     [](auto b, const Layout& l) {
         size_t k = Middle(l);
         return ZeroHole(b, l, MidPayload(l.packets[k]), MidPayload(l.packets[k + 3]));
     }},
    {"ZeroFilledHoleOfMinutes", "long.rm",
     [](auto b, const Layout& l) {
         // The hole spans at least 90,000 ms of timestamps, starting a third into the file; the
         // fixture must be long enough for the inner loop to find its end.
         size_t k = l.packets.size() / 3, j = k;
         while (l.packets[j].timestamp < l.packets[k].timestamp + 90'000)
             ++j;
         return ZeroHole(b, l, MidPayload(l.packets[k]), MidPayload(l.packets[j]));
     }},
    {"ZeroedDataHeader", "rv10_ac3.rm",
     [](auto b, const Layout& l) {
         // Only the 18-byte DATA header is wiped. The packets behind it are untouched and must all
         // be found without it.
         std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(l.dataObjects[0]), 18, 0);
         return Damaged{b, AllBut(l, {}),
                        "dropped: 18 zero bytes at offset " + std::to_string(l.dataObjects[0])};
     }},
    {"LengthTooSmall", "rv10_ac3.rm", LengthMended(20, 430)},
    // A video packet (sizes vary): the packet whose length is damaged is lost.
    {"LengthTooLarge", "rv10_ac3.rm",
     [](auto b, const Layout& l) {
         size_t k = MiddleVideo(l);
         PutU16(b, l.packets[k].offset + 2, 0xFFF0);
         // The line is matched from "damaged bytes" on, which leaves the number of bytes open.
         return Damaged{b, AllBut(l, {k}),
                        "damaged bytes at offset " + std::to_string(l.packets[k].offset)};
     }},
    {"AudioLengthTooLarge", "rv10_ac3.rm", LengthMended(0xFFF0, 430)},
    {"BadVersion", "rv10_ac3.rm",
     [](auto b, const Layout& l) {
         size_t k = Middle(l);
         // The version is the first two bytes of the packet header, so the length behind it stays
         // right.
         PutU16(b, l.packets[k].offset, 5);
         // Every other packet of the stream has version 0.
         return Damaged{b, AllBut(l, {}),
                        "mended: packet of " + std::to_string(l.packets[k].length) +
                            " bytes at offset " + std::to_string(l.packets[k].offset) +
                            ": version 5, set to 0"};
     }},
};

class RepairTest : public ::testing::TestWithParam<RepairCase> {};

// Damages a fixture, repairs it, and compares the output with the clean source, first through the
// project's own checker and then through ffmpeg. Repairing the output again must change nothing.
TEST_P(RepairTest, KeepsIntactPacketsAndIsIdempotent) {
    const RepairCase& c = GetParam();
    std::string fixture = Fixture(c.fixture);
    std::vector<uint8_t> source = ReadFile(fixture);
    Layout layout = ReadLayout(source);
    Damaged damaged = c.damage(source, layout);
    testsupport::TempDir dir;
    WriteFile(dir / "in.rm", damaged.bytes);

    ProcessResult run = RunTool("+u=", dir / "in.rm", dir / "out.rm");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr(damaged.line));
    // The repair must not write to its input.
    EXPECT_EQ(ReadFile(dir / "in.rm"), damaged.bytes);

    std::vector<uint8_t> output = ReadFile(dir / "out.rm");
    Checked checked = CheckWritten(output);
    // Fatal, because the checks below rely on the layout read from this output.
    ASSERT_THAT(checked.problems, IsEmpty());
    const Layout& out = checked.layout;
    std::vector<uint8_t> tail(output.begin() + static_cast<std::ptrdiff_t>(checked.tailOffset),
                              output.end());
    EXPECT_EQ(tail, damaged.keepsTail ? TailOf(damaged.bytes) : std::vector<uint8_t>{});
    // Fatal, because the loop below indexes the output's packets by the expected count.
    ASSERT_EQ(out.packets.size(), damaged.kept.size());
    std::vector<size_t> perStream(layout.streams.size());
    for (size_t i = 0; i < damaged.kept.size(); ++i) {
        const LPacket& want = layout.packets[damaged.kept[i]];
        // The output numbers streams by their position in the source's list: source streams
        // numbered 0 and 2 would become 0 and 1.
        size_t streamIndex = 0;
        while (layout.streams[streamIndex].number != want.stream)
            ++streamIndex;
        ++perStream[streamIndex];
        EXPECT_EQ(out.packets[i].stream, streamIndex) << i;
        EXPECT_EQ(out.packets[i].timestamp, want.timestamp) << i;
        EXPECT_EQ(out.packets[i].payload, want.payload) << i;
    }

    EXPECT_EQ(DecodeErrors(output.empty() ? "" : dir / "out.rm"), "");
    auto probed = Probe(dir / "out.rm");
    size_t media = 0;
    for (size_t s = 0; s < layout.streams.size(); ++s) {
        // Only physical streams are matched with what ffmpeg lists. Entries of type "data" are
        // skipped on its side, so that both lists stay in step.
        if (!layout.streams[s].Physical()) continue;
        while (media < probed.size() && probed[media].type == "data")
            ++media;
        ASSERT_LT(media, probed.size());
        std::string count = c.ffmpegReadsPackets ? std::to_string(perStream[s]) : "N/A";
        EXPECT_EQ(probed[media++].packets, count);
    }

    ProcessResult again = RunTool("+u=", dir / "out.rm", dir / "again.rm");
    ASSERT_EQ(again.exitCode, 0) << again.out << again.err;
    // Byte for byte: a repaired file leaves a second run nothing to alter.
    EXPECT_EQ(ReadFile(dir / "again.rm"), output);
}

// GoogleTest allows only letters, digits and underscores in these names, so the case names hold no
// spaces.
INSTANTIATE_TEST_SUITE_P(Damage, RepairTest, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Every audio packet is a key frame; the index keeps about one record per second.
// A stream's last packet counts, and one whose packets share one time (14.4 audio) lasts what its
// payload takes at its bit rate.
TEST(RepairDurations, CountTheLastFrameAndStreamsOfOneTime) {
    struct Case {
        const char* fixture;
        uint16_t stream;
        // Both bounds are inclusive.
        uint32_t low, high; // ms
    };
    const Case cases[] = {
        {"ra144_only.rm", 0, 4980, 5060},
        {"rv10_ra144.rm", 1, 4980, 5060},
        {"rv10_ra144.rm", 0, 4980, 5010},
        {"rv10_one_frame.rm", 0, 66, 67},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        ASSERT_EQ(RunTool("+u=", FfmpegFixture(c.fixture), dir / "out.rm").exitCode, 0);
        Checked checked = CheckWritten(ReadFile(dir / "out.rm"));
        ASSERT_THAT(checked.problems, IsEmpty());
        const LStream* s = checked.layout.Stream(c.stream);
        ASSERT_NE(s, nullptr);
        EXPECT_GE(s->duration, c.low);
        EXPECT_LE(s->duration, c.high);
        // The file's duration must cover its longest stream.
        EXPECT_GE(checked.layout.properties.duration, s->duration);
        // Each round starts without an output, so a stale file cannot pass for a new one.
        std::filesystem::remove(dir / "out.rm");
    }
}

TEST(RepairIndex, IsThinnedForLongFiles) {
    testsupport::TempDir dir;
    ASSERT_EQ(RunTool("+u=", Fixture("long.rm"), dir / "out.rm").exitCode, 0);
    Checked checked = CheckWritten(ReadFile(dir / "out.rm"));
    ASSERT_THAT(checked.problems, IsEmpty());
    uint32_t seconds = checked.layout.properties.duration / 1000;
    ASSERT_EQ(checked.index.size(), 2u);
    for (const auto& index : checked.index) {
        // For a file of 600 seconds each index must hold between 150 and 601 records.
        EXPECT_GE(index.timestamps.size(), seconds / 4) << index.stream;
        EXPECT_LE(index.timestamps.size(), seconds + 1) << index.stream;
    }
}

// Demux walks a damaged input the same way: it keeps the intact packets of the asked kind.
TEST(DemuxDamaged, KeepsIntactPacketsOfTheAskedKind) {
    std::vector<uint8_t> source = ReadFile(Fixture("rv10_ac3.rm"));
    Layout layout = ReadLayout(source);
    size_t k = Middle(layout);
    testsupport::TempDir dir;
    // Only the bytes are used here, so the expected packets and line stay empty.
    WriteFile(dir / "in.rm", CutAt(source, MidPayload(layout.packets[k]), {}, "").bytes);
    ProcessResult run = RunTool("+u=y", dir / "in.rm", dir / "out.rm");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("dropped: cut-off packet"));
    Checked checked = CheckWritten(ReadFile(dir / "out.rm"));
    ASSERT_THAT(checked.problems, IsEmpty());
    std::vector<std::vector<uint8_t>> expected, actual;
    // Packet k is the one cut off, so the search stops before it; stream 1 is the audio that
    // "+u=y" asks for.
    for (size_t i = 0; i < k; ++i)
        if (layout.packets[i].stream == 1) expected.push_back(layout.packets[i].payload);
    for (const auto& p : checked.layout.packets)
        actual.push_back(p.payload);
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(DecodeErrors(dir / "out.rm"), "");
}

} // namespace
} // namespace tooltest

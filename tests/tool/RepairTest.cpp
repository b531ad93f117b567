// Repair of damaged files: what survives is derived from the fixture's packet layout.
#include "Ffmpeg.h"
#include "Files.h"
#include "Fixtures.h"
#include "RmChecker.h"
#include "Tool.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tooltest {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

// What a damage case hands to the test: the bytes to repair and the outcome, worked out from the
// clean layout before the tool runs.
struct Damaged {
    std::vector<uint8_t> bytes;
    std::vector<size_t> kept; // indices of the source packets that must survive
    std::string line;         // expected on standard output
};

using Damage = std::function<Damaged(std::vector<uint8_t>, const Layout&)>;

// Indices come out ascending, the order in which the test expects the packets in the output. An
// empty `dropped` keeps the whole file.
std::vector<size_t> AllBut(const Layout& l, std::vector<size_t> dropped) {
    std::vector<size_t> kept;
    for (size_t i = 0; i < l.packets.size(); ++i)
        if (std::find(dropped.begin(), dropped.end(), i) == dropped.end()) kept.push_back(i);
    return kept;
}

std::vector<size_t> FirstN(size_t n) {
    std::vector<size_t> kept(n);
    for (size_t i = 0; i < n; ++i) kept[i] = i;
    return kept;
}

// A packet in the middle leaves intact ones on both sides, so a case can show that the repair
// picks up again after the damage. With 101 packets this is index 50.
size_t Middle(const Layout& l) { return l.packets.size() / 2; }

// File offset halfway into the payload: damage starting here spares the packet's own header.
uint64_t MidPayload(const LPacket& p) { return p.offset + p.HeaderSize() + p.payload.size() / 2; }

// `at` is the offset of the first byte lost, so the result is exactly `at` bytes long. It must not
// exceed the file size, as resize would then append zeros.
Damaged CutAt(std::vector<uint8_t> b, uint64_t at, std::vector<size_t> kept, std::string line) {
    b.resize(at);
    return {b, kept, line};
}

// PrintTo makes GoogleTest show the case name in messages instead of the raw bytes of the struct.
struct RepairCase {
    const char* name;
    const char* fixture;
    Damage damage;
    friend void PrintTo(const RepairCase& c, std::ostream* os) { *os << c.name; }
};

const RepairCase kCases[] = {
    {"Intact", "rv10_ac3.rm",
     [](auto b, const Layout& l) { return Damaged{b, AllBut(l, {}), "repaired: "}; }},
    {"CutInsidePayload", "rv10_ac3.rm",
     [](auto b, const Layout& l) {
         // Packet k loses half its payload, so 0 to k-1 remain: k = 50 keeps 50 packets.
         size_t k = Middle(l);
         return CutAt(b, MidPayload(l.packets[k]), FirstN(k), "dropped: cut-off packet");
     }},
    {"CutInsidePacketHeader", "rv10_ac3.rm",
     [](auto b, const Layout& l) {
         size_t k = Middle(l);
         // Five bytes in, the version and length fields are still there but the rest of the header
         // is not.
         return CutAt(b, l.packets[k].offset + 5, FirstN(k), "dropped: cut-off packet");
     }},
    {"CutOnPacketBoundary", "rv10_ac3.rm",
     [](auto b, const Layout& l) {
         size_t k = Middle(l);
         // The cut falls on the first byte of packet k, so no partial packet is left to report and
         // the plain "repaired: " line is expected.
         return CutAt(b, l.packets[k].offset, FirstN(k), "repaired: ");
     }},
    {"CutInsideIndex", "rich.rm",
     [](auto b, const Layout& l) {
         // The cut lies behind the media data, so the packets are untouched and the index alone is
         // reported.
         return CutAt(b, l.dataEnd + 30, AllBut(l, {}), "dropped: cut-off index");
     }},
    {"CutInsideMetadataTail", "rich.rm",
     [](auto b, const Layout& l) {
         auto rmmd = std::search(b.begin() + static_cast<std::ptrdiff_t>(l.dataEnd), b.end(),
                                 std::begin("RMMD"), std::end("RMMD") - 1);
         return CutAt(b, static_cast<uint64_t>(rmmd - b.begin()) + 10, AllBut(l, {}),
                      "dropped: cut-off metadata tail");
     }},
    {"ZeroFilledTail", "rv10_ac3.rm",
     [](auto b, const Layout& l) {
         size_t k = Middle(l);
         // The file keeps its size: packet k is half zeros, and the headers after it are gone as
         // well.
         std::fill(b.begin() + static_cast<std::ptrdiff_t>(MidPayload(l.packets[k])), b.end(), 0);
         return Damaged{b, FirstN(k), "dropped: zero-filled tail of"};
     }},
    {"ZeroPaddingAfterCompleteFile", "rv10_ac3.rm",
     [](auto b, const Layout& l) {
         // The file is complete before the padding, so the zeros must cost no packet.
         b.resize(b.size() + 100000, 0);
         return Damaged{b, AllBut(l, {}), "dropped: zero-filled tail of"};
     }},
    {"ZeroFilledHole", "rv10_ac3.rm",
     [](auto b, const Layout& l) {
         size_t k = Middle(l);
         // The hole runs from the middle of packet k to the middle of k+3 and wipes the headers of
         // k+1, k+2 and k+3.
         uint64_t from = MidPayload(l.packets[k]), to = MidPayload(l.packets[k + 3]);
         std::fill(b.begin() + static_cast<std::ptrdiff_t>(from),
                   b.begin() + static_cast<std::ptrdiff_t>(to), 0);
         // A packet survives when its own header and the next one are intact.
         auto intact = [&](size_t i) {
             // An index past the end counts as intact, so the last packet needs no successor. The
             // others need their 12 header bytes before the hole or their start behind it.
             return i >= l.packets.size() || l.packets[i].offset + 12 <= from || l.packets[i].offset >= to;
         };
         std::vector<size_t> kept;
         for (size_t i = 0; i < l.packets.size(); ++i)
             if (intact(i) && intact(i + 1)) kept.push_back(i);
         // With k = 50, packet 50 has its header but no intact successor, and 51 to 53 lost
         // theirs. The reported span therefore runs from the start of 50 to the start of 54.
         return Damaged{b, kept, "dropped: " + std::to_string(l.packets[k + 4].offset - l.packets[k].offset) +
                                     " damaged bytes at offset " + std::to_string(l.packets[k].offset)};
     }},
    {"LengthTooSmall", "rv10_ac3.rm",
     [](auto b, const Layout& l) {
         size_t k = Middle(l);
         // The length field sits 2 bytes into the header. A length of 20 places the supposed next
         // packet 20 bytes after the start of k instead of at k+1.
         PutU16(b, l.packets[k].offset + 2, 20);
         return Damaged{b, AllBut(l, {k}), "damaged bytes at offset " + std::to_string(l.packets[k].offset)};
     }},
    {"LengthTooLarge", "rv10_ac3.rm",
     [](auto b, const Layout& l) {
         size_t k = Middle(l);
         // 0xFFF0 is 65520, so the packet claims to reach far beyond its successor; the packets it
         // seems to swallow must still be found.
         PutU16(b, l.packets[k].offset + 2, 0xFFF0);
         return Damaged{b, AllBut(l, {k}), "damaged bytes at offset " + std::to_string(l.packets[k].offset)};
     }},
    {"BadVersion", "rv10_ac3.rm",
     [](auto b, const Layout& l) {
         size_t k = Middle(l);
         PutU16(b, l.packets[k].offset, 5);
         // The packet before cannot be confirmed by its successor and goes too.
         return Damaged{b, AllBut(l, {k - 1, k}), "damaged bytes at offset " + std::to_string(l.packets[k - 1].offset)};
     }},
};

class RepairTest : public ::testing::TestWithParam<RepairCase> {};

// Repairs one damaged copy, compares the output with the clean source packet by packet, has it
// decoded and probed as an independent check, and repairs it once more.
TEST_P(RepairTest, KeepsIntactPacketsAndIsIdempotent) {
    const RepairCase& c = GetParam();
    std::string fixture = std::string(c.fixture) == "rich.rm" ? BuiltFixture(c.fixture) : FfmpegFixture(c.fixture);
    std::vector<uint8_t> source = ReadFile(fixture);
    Layout layout = ReadLayout(source);
    Damaged damaged = c.damage(source, layout);
    TempDir dir;
    WriteFile(dir / "in.rm", damaged.bytes);

    ProcessResult run = RunTool("+u=", dir / "in.rm", dir / "out.rm");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr(damaged.line));
    // The repair goes to a new file, and the input must stay byte for byte as it was.
    EXPECT_EQ(ReadFile(dir / "in.rm"), damaged.bytes);

    std::vector<uint8_t> output = ReadFile(dir / "out.rm");
    Checked checked = CheckWritten(output);
    ASSERT_THAT(checked.problems, IsEmpty());
    const Layout& out = checked.layout;
    ASSERT_EQ(out.packets.size(), damaged.kept.size());
    std::vector<size_t> perStream(layout.streams.size());
    for (size_t i = 0; i < damaged.kept.size(); ++i) {
        // Output packet i must equal the i-th surviving source packet, so a lost, added or
        // reordered packet shows up here or in the count above.
        const LPacket& want = layout.packets[damaged.kept[i]];
        // The output numbers its streams from 0 in header order, whatever numbers the source used,
        // so the position in the source's list is what is compared.
        size_t streamIndex = 0;
        while (layout.streams[streamIndex].number != want.stream) ++streamIndex;
        ++perStream[streamIndex];
        EXPECT_EQ(out.packets[i].stream, streamIndex) << i;
        EXPECT_EQ(out.packets[i].timestamp, want.timestamp) << i;
        EXPECT_EQ(out.packets[i].payload, want.payload) << i;
    }

    EXPECT_EQ(DecodeErrors(output.empty() ? "" : dir / "out.rm"), "");
    auto probed = Probe(dir / "out.rm");
    size_t media = 0;
    for (size_t s = 0; s < layout.streams.size(); ++s) {
        // Streams that are not physical have no media entry in the probe result, and "data"
        // entries are stepped over, so the n-th physical stream meets the n-th media entry.
        if (!layout.streams[s].Physical()) continue;
        while (media < probed.size() && probed[media].type == "data") ++media;
        ASSERT_LT(media, probed.size());
        EXPECT_EQ(probed[media++].packets, std::to_string(perStream[s]));
    }

    // A repaired file has nothing left to mend, so a second run must reproduce it byte for byte.
    ProcessResult again = RunTool("+u=", dir / "out.rm", dir / "again.rm");
    ASSERT_EQ(again.exitCode, 0) << again.out << again.err;
    EXPECT_EQ(ReadFile(dir / "again.rm"), output);
}

INSTANTIATE_TEST_SUITE_P(Damage, RepairTest, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
} // namespace tooltest

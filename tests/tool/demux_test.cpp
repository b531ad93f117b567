// Demux and plain repair of intact files, checked against ffmpeg and the structural checker.
#include "tests/support/temp_dir.h"
#include "tests/tool/support/ffmpeg.h"
#include "tests/tool/support/files.h"
#include "tests/tool/support/fixtures.h"
#include "tests/tool/support/rm_checker.h"
#include "tests/tool/support/tool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tooltest {
namespace {

using ::testing::IsEmpty;

// Runs the tool on fixture files and compares what it wrote with the input on two levels. The
// parameterized test first matches stream headers and packets between the two parsed layouts, then
// asks ffmpeg whether the output decodes and yields the same stream types and frame hashes as a
// reference. The position of a stream in a case's kept list is the number it must have in the
// output, and both levels rely on that mapping. Two further tests cover what this comparison
// leaves out: the references inside logical streams, and the header objects and tail that are
// copied unchanged.
struct DemuxCase {
    const char* name;
    const char* fixture;
    const char* mode;
    std::vector<uint16_t> kept; // input stream numbers, in header order
    // False skips only the comparison of packet counts; decode errors, stream types and frame
    // hashes are still checked.
    bool ffmpegReadsPackets = true;
    const char* reference = nullptr; // what ffmpeg reads in full, when not the input itself
    // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its
    // raw bytes.
    friend void PrintTo(const DemuxCase& c, std::ostream* os) { *os << c.name; }
};

class DemuxTest : public ::testing::TestWithParam<DemuxCase> {};

TEST_P(DemuxTest, KeepsExactlyTheAskedStreamsByteForByte) {
    const DemuxCase& c = GetParam();
    testsupport::TempDir dir;
    std::string input = Fixture(c.fixture);
    std::string output = dir / "out.rm";
    // Read before the tool runs, so that the comparison after the run shows whether the input was
    // touched.
    std::vector<uint8_t> before = ReadFile(input);

    ProcessResult run = RunTool(c.mode, input, output);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(ReadFile(input), before);

    Checked checked = CheckWritten(ReadFile(output));
    ASSERT_THAT(checked.problems, IsEmpty());
    Layout in = ReadLayout(before);
    const Layout& out = checked.layout;

    // Fatal on a mismatch, because the loop below indexes the output's streams by position in
    // kept.
    ASSERT_EQ(out.streams.size(), c.kept.size());
    for (size_t i = 0; i < c.kept.size(); ++i) {
        // Looked up by stream number, not by index: the numbers kept from rich.rm start at 10.
        const LStream* source = in.Stream(c.kept[i]);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(out.streams[i].mime, source->mime);
        EXPECT_EQ(out.streams[i].name, source->name);
        // A logical stream's type-specific data holds stream numbers and DATA offsets, which
        // change with renumbering, so only physical streams must match here.
        if (source->Physical()) {
            EXPECT_EQ(out.streams[i].typeSpecific, source->typeSpecific);
        }
    }
    // The expected packets are the input's own, in input order, with dropped streams filtered out
    // and only the stream number rewritten. With kept {10, 13, 15}, a packet of stream 13 is
    // expected under number 1.
    std::vector<LPacket> expected;
    for (const auto& p : in.packets) {
        auto kept = std::find(c.kept.begin(), c.kept.end(), p.stream);
        if (kept == c.kept.end()) continue;
        expected.push_back(p);
        expected.back().stream = static_cast<uint16_t>(kept - c.kept.begin());
    }
    ASSERT_EQ(out.packets.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(out.packets[i].stream, expected[i].stream) << i;
        EXPECT_EQ(out.packets[i].timestamp, expected[i].timestamp) << i;
        EXPECT_EQ(out.packets[i].flags, expected[i].flags) << i;
        EXPECT_EQ(out.packets[i].version, expected[i].version) << i;
        EXPECT_EQ(out.packets[i].asmRule, expected[i].asmRule) << i;
        EXPECT_EQ(out.packets[i].payload, expected[i].payload) << i;
    }

    std::string reference = c.reference ? Fixture(c.reference) : input;
    // The reference must decode without errors itself, or errors in the output would say nothing
    // about the tool.
    EXPECT_EQ(DecodeErrors(reference), "");
    EXPECT_EQ(DecodeErrors(output), "");
    // ffmpeg lists every stream header but logical-fileinfo, in header order.
    auto probedIn = Probe(reference);
    auto probedOut = Probe(output);
    struct Media {
        // Positions in ffmpeg's listings, which can differ from the stream number: a kept
        // logical-fileinfo takes a number but no place in the listing.
        size_t in, out;
        uint16_t number; // in the output
    };
    std::vector<Media> media;
    std::vector<std::string> expectedTypes, types;
    // inIndex advances for each input stream ffmpeg lists, outIndex only for the kept ones. With
    // streams 0 and 1 and kept {1}, stream 0 moves inIndex alone, so stream 1 pairs input position
    // 1 with output position 0. A separate reference must therefore list its streams in the
    // input's order.
    for (size_t i = 0, inIndex = 0, outIndex = 0; i < in.streams.size(); ++i) {
        if (in.streams[i].mime == "logical-fileinfo") continue;
        auto kept = std::find(c.kept.begin(), c.kept.end(), in.streams[i].number);
        if (kept != c.kept.end()) {
            expectedTypes.push_back(probedIn.at(inIndex).type);
            if (in.streams[i].Physical())
                media.push_back({inIndex, outIndex, static_cast<uint16_t>(kept - c.kept.begin())});
            ++outIndex;
        }
        ++inIndex;
    }
    for (const auto& s : probedOut)
        types.push_back(s.type);
    EXPECT_EQ(types, expectedTypes);
    for (const Media& m : media) {
        if (c.ffmpegReadsPackets) {
            // Counted from the input's packets after renumbering, so ffmpeg has to find as many in
            // the output.
            size_t count = std::count_if(expected.begin(), expected.end(),
                                         [&](const LPacket& p) { return p.stream == m.number; });
            EXPECT_EQ(probedOut.at(m.out).packets, std::to_string(count));
        }
        EXPECT_EQ(FrameMd5(output, static_cast<int>(m.out)),
                  FrameMd5(reference, static_cast<int>(m.in)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, DemuxTest,
    ::testing::Values(
        DemuxCase{"Rv10AudioOnly", "rv10_ac3.rm", "+u=y", {1}},
        DemuxCase{"Rv10VideoOnly", "rv10_ac3.rm", "+u=q", {0}},
        DemuxCase{"Rv10Repair", "rv10_ac3.rm", "+u=", {0, 1}},
        DemuxCase{"Rv20RmvbAudioOnly", "rv20_ac3.rmvb", "+u=y", {1}},
        DemuxCase{"Rv20RmvbVideoOnly", "rv20_ac3.rmvb", "+u=q", {0}},
        DemuxCase{"RichAudio", "rich.rm", "+u=y", {11, 12, 13, 14}, true, "rich_reference.rm"},
        DemuxCase{"RichVideo", "rich.rm", "+u=q", {10, 13, 15}, true, "rich_reference.rm"},
        DemuxCase{
            "RichRepair", "rich.rm", "+u=", {10, 11, 12, 13, 14, 15}, true, "rich_reference.rm"},
        DemuxCase{"MultiRateV1Audio", "multirate_v1.rm", "+u=y", {0, 1, 2}, false},
        DemuxCase{"MultiRateV1Repair", "multirate_v1.rm", "+u=", {0, 1, 2}, false}),
    [](const auto& p) { return std::string(p.param.name); });

// Logical streams keep their lists, renumbered, and point at the single DATA object.
TEST(DemuxLogical, RenumbersReferencesOfKeptLogicalStreams) {
    testsupport::TempDir dir;
    ASSERT_EQ(RunTool("+u=y", Fixture("rich.rm"), dir / "a.rm").exitCode, 0);
    Layout out = ReadLayout(ReadFile(dir / "a.rm"));
    ASSERT_EQ(out.streams.size(), 4u);
    LLogical audio = ReadLogical(out.streams[3].typeSpecific);
    // Input streams 11 and 12 become 0 and 1 in the output, and the list must name them by the new
    // numbers.
    EXPECT_EQ(audio.physical, (std::vector<uint16_t>{0, 1}));
    EXPECT_EQ(audio.rules, (std::vector<uint16_t>{0, 1}));
    uint32_t data = static_cast<uint32_t>(out.dataObjects[0]);
    // One offset for each physical stream, both equal because the two share one DATA object.
    EXPECT_EQ(audio.dataOffsets, (std::vector<uint32_t>{data, data}));
    // A logical stream that names no physical streams is kept too, with its list still empty.
    EXPECT_EQ(ReadLogical(out.streams[2].typeSpecific).physical, std::vector<uint16_t>{});
}

// Header objects other than streams are copied verbatim; a complete metadata tail too.
TEST(DemuxVerbatim, CopiesUnknownObjectsAndCompleteTail) {
    testsupport::TempDir dir;
    std::vector<uint8_t> input = ReadFile(Fixture("rich.rm"));
    ASSERT_EQ(RunTool("+u=q", Fixture("rich.rm"), dir / "v.rm").exitCode, 0);
    std::vector<uint8_t> output = ReadFile(dir / "v.rm");
    Checked checked = CheckWritten(output);
    ASSERT_THAT(checked.problems, IsEmpty());
    Layout in = ReadLayout(input);
    // PROP and MDPR are left out because they describe the set of streams, which this mode
    // changes. The rest must match in order as well as in content.
    auto objectsOf = [](const Layout& l) {
        std::vector<std::vector<uint8_t>> objects;
        for (const auto& o : l.headerObjects)
            if (o.id != "PROP" && o.id != "MDPR") objects.push_back(o.bytes);
        return objects;
    };
    EXPECT_EQ(objectsOf(checked.layout), objectsOf(in));
    // Takes everything up to the end of the output, so stray bytes after the tail would fail the
    // comparison too.
    std::vector<uint8_t> tail(output.begin() + static_cast<std::ptrdiff_t>(checked.tailOffset),
                              output.end());
    auto rmmd = std::search(input.begin(), input.end(), std::begin("RMMD"), std::end("RMMD") - 1);
    EXPECT_EQ(tail, std::vector<uint8_t>(rmmd, input.end()));
}

} // namespace
} // namespace tooltest

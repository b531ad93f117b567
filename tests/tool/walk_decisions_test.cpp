// The walk keeps the packets of a clean, steady run without the look ahead it takes for every
// other packet. Walked with every packet decided in full instead, each damaged copy of the
// fixtures, and of a long file, must give the same packets, headers, events and byte account: a
// rule added to the full decision that the steady path does not ask shows here.
#include "tools/rmff/read/packet_walker.h"

#include "tests/support/param_name.h"
#include "tests/support/temp_dir.h"
#include "tests/tool/support/damage_corpus.h"
#include "tests/tool/support/files.h"
#include "tests/tool/support/fixtures.h"
#include "tools/quorpel/convert/stream_plan.h"
#include "tools/rmff/errors.h"
#include "tools/rmff/io/source.h"
#include "tools/rmff/read/header_reader.h"
#include "tools/rmff/read/payload_codec.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace tooltest {
namespace {

using Decisions = rmff::PacketWalker::Decisions;

struct Walked {
    std::vector<std::string> lines; // one per packet written, event and summary field
    uint64_t steady = 0;            // packets kept on the steady path
};

Walked Walk(const std::vector<uint8_t>& bytes, Decisions decisions) {
    Walked walked;
    rmff::MemorySource source(bytes);
    rmff::Window window(source);
    rmff::ParsedHeader parsed;
    try {
        parsed = rmff::ReadHeader(window);
    } catch (const rmff::InputError& e) {
        walked.lines.push_back(std::string("refused: ") + e.what());
        return walked;
    }
    quorpel::StreamPlan plan = quorpel::PlanStreams(parsed.header, quorpel::Mode::Repair);
    const std::vector<rmff::StreamCodec> codecs = rmff::CodecsOf(parsed.header);
    rmff::PacketWalker walker(window, parsed.dataStart, plan.packetStreams, parsed.lostStreams,
                              codecs, decisions);
    while (const rmff::PacketInfo* p = walker.Next()) {
        std::ostringstream line;
        line << "packet " << p->offset << " v" << p->version << " " << p->length << " s"
             << p->stream << " t" << p->timestamp << " k" << p->keyframe << " m" << p->mended;
        if (p->mended)
            for (uint8_t b : p->header)
                line << " " << int{b};
        std::span<const uint8_t> b = walker.Bytes();
        line << " bytes " << b.size() << " "
             << std::hash<std::string>{}(std::string(b.begin(), b.end()));
        walked.lines.push_back(line.str());
    }
    const rmff::WalkSummary& s = walker.Summary();
    for (const rmff::WalkEvent& e : s.events) {
        std::ostringstream line;
        line << "event " << static_cast<int>(e.kind) << " " << e.offset << " " << e.size << " "
             << e.zeros << " " << e.reason;
        walked.lines.push_back(line.str());
    }
    for (const auto& l : s.lostStreams)
        walked.lines.push_back("lost " + std::to_string(l.stream) + " " +
                               std::to_string(l.packets) + " " + std::to_string(l.bytes));
    std::ostringstream sums;
    sums << "end " << static_cast<int>(s.end) << " " << s.endOffset << " tail " << s.zeroTail
         << " cut " << (s.cutPacket ? s.cutPacket->offset : 0) << " dropped " << s.droppedRanges
         << " " << s.droppedBytes << " copies " << s.duplicates << " mended " << s.mended
         << " unlisted " << s.unlistedDrops << " " << s.unlistedDroppedBytes << " "
         << s.unlistedMends << " chunks " << s.dataChunks << " announced " << s.announced
         << " found " << s.found << " account";
    for (rmff::Share share : {rmff::Share::Kept, rmff::Share::Mended, rmff::Share::Copy,
                              rmff::Share::Foreign, rmff::Share::Dropped})
        sums << " " << s.account.Bytes(share);
    walked.lines.push_back(sums.str());
    walked.steady = walker.SteadyPackets();
    return walked;
}

// Both walks of `bytes` agree; returns the packets the steady path kept.
uint64_t ExpectSameWalks(const std::vector<uint8_t>& bytes, const std::string& what) {
    Walked full = Walk(bytes, Decisions::EveryPacketInFull);
    Walked fast = Walk(bytes, Decisions::SteadyRunsFast);
    EXPECT_EQ(full.steady, 0u);
    size_t n = std::min(full.lines.size(), fast.lines.size());
    for (size_t i = 0; i < n; ++i)
        if (full.lines[i] != fast.lines[i]) {
            ADD_FAILURE() << what << "\n  in full: " << full.lines[i]
                          << "\n  steady:  " << fast.lines[i];
            return fast.steady;
        }
    EXPECT_EQ(full.lines.size(), fast.lines.size()) << what;
    return fast.steady;
}

class WalkDecisionsTest : public ::testing::TestWithParam<const char*> {};

TEST_P(WalkDecisionsTest, TheSteadyPathDecidesAsTheFullDecision) {
    std::vector<uint8_t> clean = ReadFile(Fixture(GetParam()));
    Layout layout = ReadLayout(clean);
    ExpectSameWalks(clean, "the clean file");
    for (const DamagedCopy& copy : DamageCorpus(clean, layout, 13, 8))
        ExpectSameWalks(copy.bytes, std::string(DamageName(copy.kind)) + ": " + copy.what);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, WalkDecisionsTest,
                         ::testing::Values("rv10_ac3.rm", "rv20_ac3.rmvb", "rv10_only.rm",
                                           "ac3_only.rm", "rich.rm", "multirate_v1.rm",
                                           "cook_like.rm"),
                         [](const auto& p) { return testsupport::ParamName(p.param); });

// Long steady runs, where the steady path takes most packets, and damage inside them.
TEST(WalkDecisions, ALongFileAndItsDamagedCopiesWalkAlike) {
    testsupport::TempDir dir;
    WriteRepeated(dir / "long.rm", uint64_t{2} << 20);
    std::vector<uint8_t> clean = ReadFile(dir / "long.rm");
    Layout layout = ReadLayout(clean);
    // Else the two walks compared are one.
    EXPECT_GT(ExpectSameWalks(clean, "the long file"), layout.packets.size() / 2);
    for (const DamagedCopy& copy : DamageCorpus(clean, layout, 29, 2))
        ExpectSameWalks(copy.bytes, std::string(DamageName(copy.kind)) + ": " + copy.what);
}

} // namespace
} // namespace tooltest

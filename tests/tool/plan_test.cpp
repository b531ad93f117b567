// Which streams a conversion keeps, and how references between streams follow the renumbering.
#include "tools/quorpel/convert/stream_plan.h"
#include "tools/rmff/errors.h"
#include "tools/rmff/format/logical_stream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

namespace tooltest {
namespace {

using quorpel::Mode;
using quorpel::PlanStreams;

std::vector<uint8_t> Text(const std::string& s) {
    return {s.begin(), s.end()};
}

// Only the number and the MIME type are set. The other fields keep their defaults, so typeSpecific
// is empty until a test or Logical fills it in.
rmff::MediaProperties Stream(uint16_t number, const std::string& mime) {
    rmff::MediaProperties m;
    m.streamNumber = number;
    m.mimeType = Text(mime);
    return m;
}

// A logical stream header listing `physical` with one rule per stream.
rmff::MediaProperties Logical(uint16_t number, const std::string& mime,
                              std::vector<uint16_t> physical) {
    // The bytes go in the order the parser reads them: four bytes and a 16-bit value left at zero,
    // the count and numbers of the physical streams, four bytes for each of them, the count and
    // targets of the rules, and a last 16-bit zero.
    rmff::MediaProperties m = Stream(number, mime);
    std::vector<uint8_t>& t = m.typeSpecific;
    // Values are written high byte first: 258 becomes 1, 2.
    auto add16 = [&](uint16_t v) { t.insert(t.end(), {uint8_t(v >> 8), uint8_t(v)}); };
    t = {0, 0, 0, 0};
    add16(0);
    add16(static_cast<uint16_t>(physical.size()));
    for (uint16_t n : physical)
        add16(n);
    // One four-byte entry per physical stream. Their number must match the count above, or the
    // rule count would be read from the wrong place.
    for (size_t i = 0; i < physical.size(); ++i)
        t.insert(t.end(), {0, 0, 0, 0});
    // Rule i points to the i-th physical stream, so a test can see that both lists are renumbered.
    add16(static_cast<uint16_t>(physical.size()));
    for (uint16_t n : physical)
        add16(n);
    add16(0);
    return m;
}

// The file properties take objects[0], so the first stream sits at objects[1]. Callers of
// LogicalOf count from there.
rmff::Header HeaderOf(std::vector<rmff::MediaProperties> streams) {
    rmff::Header h;
    h.objects.emplace_back(rmff::FileProperties{});
    for (auto& s : streams)
        h.objects.emplace_back(std::move(s));
    return h;
}

// Kept streams as "new number:mime".
std::vector<std::string> Kept(const quorpel::StreamPlan& plan) {
    std::vector<std::string> kept;
    for (const auto& o : plan.header.objects)
        if (auto* m = std::get_if<rmff::MediaProperties>(&o))
            kept.push_back(std::to_string(m->streamNumber) + ":" +
                           std::string(m->mimeType.begin(), m->mimeType.end()));
    return kept;
}

// `object` is an index into the plan's objects, not a stream number. std::get throws if another
// kind of object is there.
rmff::LogicalStream LogicalOf(const quorpel::StreamPlan& plan, size_t object) {
    rmff::LogicalStream l;
    EXPECT_TRUE(rmff::ParseLogicalStream(
        std::get<rmff::MediaProperties>(plan.header.objects[object]).typeSpecific, l));
    return l;
}

TEST(Plan, AudioKeepsAudioLogicalAudioAndFileInfoRenumbered) {
    // Logical streams come first, as some producers write them.
    rmff::Header h =
        HeaderOf({Logical(9, "logical-audio/x-pn-multirate-realaudio", {7, 3}),
                  Logical(8, "logical-video/x-pn-multirate-realvideo", {5}),
                  Stream(5, "video/x-pn-realvideo"), Stream(7, "audio/x-pn-realaudio"),
                  Stream(3, "audio/x-pn-realaudio"), Logical(4, "logical-fileinfo", {}),
                  Stream(6, "application/x-pn-imagemap")});
    // The kept streams are numbered from 0 in header order: 9 becomes 0, 7 becomes 1, 3 becomes 2
    // and 4 becomes 3.
    auto plan = PlanStreams(h, Mode::Audio);
    EXPECT_THAT(Kept(plan), ::testing::ElementsAre("0:logical-audio/x-pn-multirate-realaudio",
                                                   "1:audio/x-pn-realaudio",
                                                   "2:audio/x-pn-realaudio", "3:logical-fileinfo"));
    rmff::LogicalStream audio = LogicalOf(plan, 1);
    // The references 7 and 3 follow their streams to 1 and 2, although the logical stream comes
    // before both in the header.
    EXPECT_EQ(audio.physicalStreams, (std::vector<uint16_t>{1, 2}));
    EXPECT_EQ(audio.ruleToStream, (std::vector<uint16_t>{1, 2}));
    // These are the input's physical streams under their old numbers, with the dropped 5 and 6
    // among them.
    EXPECT_EQ(plan.packetStreams, (std::vector<uint16_t>{5, 7, 3, 6}));
    EXPECT_EQ(plan.keptPhysical, 2);
    EXPECT_EQ(plan.dropped.size(), 3u);
}

// Stream 2 names stream 12, which the header lacks, so it goes even though its other reference is
// good. Stream 3 has too few bytes to parse. The file info has an unreadable body as well, but is
// kept and becomes 1.
TEST(Plan, RepairDropsLogicalStreamsThatReferToMissingOnes) {
    rmff::MediaProperties broken = Stream(3, "logical-audio/x");
    broken.typeSpecific = {1, 2, 3};
    rmff::MediaProperties unreadableInfo = Stream(4, "logical-fileinfo");
    unreadableInfo.typeSpecific = {9};
    rmff::Header h = HeaderOf({Stream(1, "audio/x-pn-realaudio"),
                               Logical(2, "logical-audio/x", {1, 12}), broken, unreadableInfo});
    auto plan = PlanStreams(h, Mode::Repair);
    EXPECT_THAT(Kept(plan), ::testing::ElementsAre("0:audio/x-pn-realaudio", "1:logical-fileinfo"));
    ASSERT_EQ(plan.dropped.size(), 2u);
    EXPECT_EQ(plan.dropped[0].reason, "refers to streams that are not written");
    EXPECT_EQ(plan.dropped[1].reason, "unreadable logical stream header");
}

TEST(Plan, NoStreamOfTheAskedKindIsAnInputError) {
    // The text stream's MIME type begins with "video/", yet it does not count as video.
    rmff::Header h = HeaderOf({Stream(0, "audio/x-pn-realaudio"),
                               Logical(1, "logical-fileinfo", {}), Stream(2, "video/text")});
    EXPECT_THROW(PlanStreams(h, Mode::Video), rmff::InputError);
    // A logical stream alone carries no packets, so even a repair has nothing to write.
    EXPECT_THROW(PlanStreams(HeaderOf({Logical(1, "logical-fileinfo", {})}), Mode::Repair),
                 rmff::InputError);
}

} // namespace
} // namespace tooltest

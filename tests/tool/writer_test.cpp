// Limits of the writer that files small enough for tests cannot reach.
#include "tools/rmff/errors.h"
#include "tools/rmff/write/rm_writer.h"
#include "tools/rmff/write/stream_stats.h"

#include <gtest/gtest.h>

namespace tooltest {
namespace {

// Counts bytes and keeps none.
class CountingSink : public rmff::Sink {
public:
    // Adds up lengths alone, so nearly 4 GiB can be written without holding them.
    void Append(std::span<const uint8_t> b) override { size_ += b.size(); }
    // Replaced bytes were counted when appended, so the size stays as it is.
    void Overwrite(uint64_t, std::span<const uint8_t>) override {}
    void Flush() override {}
    uint64_t size_ = 0;
};

rmff::Header OneAudioStream() {
    rmff::Header header;
    header.fileHeader = {'.', 'R', 'M', 'F', 0, 0, 0, 18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    header.objects.emplace_back(rmff::FileProperties{});
    rmff::MediaProperties audio;
    audio.mimeType = {'a', 'u', 'd', 'i', 'o', '/', 'x'};
    header.objects.emplace_back(audio);
    return header;
}

TEST(Writer, RefusesToPassTheFourGiBOffsetLimit) {
    CountingSink sink;
    rmff::RmWriter writer(sink, OneAudioStream());
    std::vector<uint8_t> packet(65535, 0);
    rmff::PacketInfo info{0, 0, 65535, 0, 0, true};
    EXPECT_THROW(
        {
            try {
                // Has no exit but an exception, so the writer must refuse a packet for the test to
                // end.
                for (;;)
                    writer.WritePacket(info, 0, packet);
            } catch (const rmff::OutputError& e) {
                EXPECT_STREQ(e.what(),
                             "the output would pass 4 GiB, more than RealMedia can address");
                // Rethrown after the message is checked, so EXPECT_THROW still sees its type.
                throw;
            }
        },
        rmff::OutputError);
    // The output must stop at or below 4294967295 bytes, yet above 4294901760, so the refusal
    // comes neither late nor a whole payload early.
    EXPECT_LE(sink.size_, UINT32_MAX);
    EXPECT_GT(sink.size_ + 65535, UINT32_MAX);
}

// A key frame a second for three times the records the index holds: it is thinned twice, to one
// record every 4 s over the whole stream, each still at its packet.
TEST(Writer, ThinsTheIndexOfALongStreamEvenly) {
    rmff::StreamStats stats;
    constexpr uint32_t kPackets = 3 * rmff::StreamStats::kMaxIndexRecords;
    for (uint32_t i = 0; i < kPackets; ++i) {
        rmff::PacketInfo packet{0, 0, 140, 0, i * 1000, true};
        stats.Add(packet, i * 140, i);
    }
    const auto& index = stats.Index();
    ASSERT_LE(index.size(), rmff::StreamStats::kMaxIndexRecords);
    EXPECT_EQ(index.front().timestamp, 0u);
    EXPECT_GT(index.back().timestamp + 4000, (kPackets - 1) * 1000);
    for (size_t i = 0; i < index.size(); ++i) {
        SCOPED_TRACE(i);
        if (i > 0) {
            EXPECT_EQ(index[i].timestamp - index[i - 1].timestamp, 4000u);
        }
        EXPECT_EQ(index[i].offset, index[i].timestamp / 1000 * 140);
        EXPECT_EQ(index[i].packetCount, index[i].timestamp / 1000);
    }
}

} // namespace
} // namespace tooltest

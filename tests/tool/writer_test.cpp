// Limits of the writer that files small enough for tests cannot reach.
#include "tools/rmff/errors.h"
#include "tools/rmff/write/rm_writer.h"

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

} // namespace
} // namespace tooltest

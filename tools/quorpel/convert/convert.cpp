/*
 * Copies the input to a new file in one pass: packets, then the index, then the metadata block the
 * trailer reader found. Packets and metadata both reach the writer as views into the input window,
 * so a hook submits pending output before that window refills. The walk's summary feeds the
 * trailer reader before the unclaimed bytes are settled, so those steps keep that order.
 */
#include "tools/quorpel/convert/convert.h"

#include "tools/rmff/errors.h"
#include "tools/rmff/read/zero_tail.h"
#include "tools/rmff/write/rm_writer.h"

#include <algorithm>

namespace quorpel {
namespace {

// What is left of the file that no range claims, named now that nothing more can.
void NameUnclaimed(rmff::Window& input, rmff::WalkSummary& walk) {
    std::vector<rmff::ByteRange> unclaimed = walk.account.Settle(input.Size());
    if (unclaimed.empty()) return;
    for (rmff::ByteRange& r : unclaimed)
        r.zeros = rmff::AllZero(input, r.offset, r.offset + r.size);
    walk.RecordUnclaimed(unclaimed);
    // Stable, so events at the same offset keep their order.
    std::stable_sort(
        walk.events.begin(), walk.events.end(),
        [](const rmff::WalkEvent& a, const rmff::WalkEvent& b) { return a.offset < b.offset; });
}

} // namespace

ConversionResult Convert(rmff::Window& input, const rmff::ParsedHeader& header,
                         const StreamPlan& plan, rmff::Sink& out, const ProgressFn& progress) {
    rmff::RmWriter writer(out, plan.header);
    std::vector<rmff::StreamCodec> codecs = rmff::CodecsOf(header.header);
    rmff::PacketWalker walker(input, header.dataStart, plan.packetStreams, header.lostStreams,
                              codecs);
    // Packets are written from the input's views: each view is handed to the writer before the
    // next one is read, and is written before the one after that.
    input.BeforeRefill([&out] { out.Submit(); });
    // Clears the hook on every way out, exceptions included, because it holds a reference to
    // `out`. It stays set through the metadata copy below.
    struct StopFlushing {
        rmff::Window& input;
        ~StopFlushing() { input.BeforeRefill(nullptr); }
    } stopFlushing{input};
    while (const rmff::PacketInfo* packet = walker.Next()) {
        int32_t number = plan.newNumber[packet->stream];
        // Packets of unwritten streams (-1) still count towards progress.
        if (number >= 0) writer.WritePacket(*packet, static_cast<uint16_t>(number), walker.Bytes());
        progress(packet->offset + packet->length, walker.Limit());
    }
    if (writer.Packets() == 0) throw rmff::InputError("no intact packets to write");
    writer.WriteIndex();
    ConversionResult result;
    result.headerEvents = header.events;
    result.walk = walker.Summary();
    result.trailer = rmff::ReadTrailer(input, result.walk);
    NameUnclaimed(input, result.walk);
    result.headerAccount = header.account;
    if (const auto& tail = result.trailer.metadata) {
        for (uint64_t done = 0; done < tail->size;) {
            // No request exceeds the window's capacity: with 64, a block of 150 bytes is taken as
            // 64, 64 and 22 when each is met in full.
            auto chunk = input.At(tail->offset + done, static_cast<size_t>(std::min<uint64_t>(
                                                           input.Capacity(), tail->size - done)));
            writer.AppendVerbatim(chunk);
            done += chunk.size();
        }
    }
    writer.Finish();
    result.packets = writer.Packets();
    result.duration = writer.Duration();
    result.size = writer.Size();
    return result;
}

} // namespace quorpel

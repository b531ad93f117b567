/*
 * Builds the report lines about streams, losses and results as strings; printing is left to the
 * callers. OutcomeLines lists dropped streams first, then the events, then totals and cut-off
 * ends, and for a repair a summary at the end. CheckOne looks for the prefixes "dropped: " and
 * "mended: " in these lines, so changing a prefix, or adding a line with one, changes which files
 * count as damaged.
 */
#include "tools/quorpel/cli/report.h"

#include "tools/rmff/format/stream_kind.h"

#include <cstdio>

namespace quorpel {
namespace {

// The fraction is padded to three digits: 3030 ms gives "3.030 s" and 5 ms gives "0.005 s", not
// "0.5 s".
std::string Seconds(uint32_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%u.%03u s", ms / 1000, ms % 1000);
    return text;
}

std::string Describe(const rmff::MediaProperties& stream) {
    return std::string(rmff::KindName(rmff::Classify(stream))) + " " + rmff::CodecName(stream);
}

// Adds an "s" for every number but 1, 0 included, so it suits only nouns with that plural; "copy"
// is spelled out where it is needed.
std::string Count(uint64_t n, const char* noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

const char* ModeName(Mode mode) {
    switch (mode) {
    case Mode::Audio:
        return "audio";
    case Mode::Video:
        return "video";
    case Mode::Repair:
        break;
    }
    return "repaired";
}

} // namespace

// Each share is the sum of the header's account and the data walk's, since neither covers the
// whole input alone.
std::string AccountText(const ConversionResult& result, uint64_t inputSize) {
    auto bytes = [&](rmff::Share share) {
        return std::to_string(result.headerAccount.Bytes(share) + result.walk.account.Bytes(share));
    };
    return "bytes of " + std::to_string(inputSize) + ": " + bytes(rmff::Share::Kept) + " kept, " +
           bytes(rmff::Share::Mended) + " mended, " + bytes(rmff::Share::Copy) + " in copies, " +
           bytes(rmff::Share::Foreign) + " another file's, " + bytes(rmff::Share::Dropped) +
           " dropped";
}

std::string StreamLine(const rmff::MediaProperties& stream) {
    return "stream " + std::to_string(stream.streamNumber) + ": " + Describe(stream) + " " +
           Seconds(stream.duration);
}

std::vector<std::string> OutcomeLines(const StreamPlan& plan, const ConversionResult& result,
                                      Mode mode, uint64_t inputSize) {
    std::vector<std::string> lines;
    // These streams have a header, so the line can name their kind and codec; the lost ones below
    // have only a number.
    for (const auto& d : plan.dropped) {
        std::string line = "dropped: stream " + std::to_string(d.stream->streamNumber) + " (" +
                           Describe(*d.stream) + ")";
        lines.push_back(d.reason.empty() ? line : line + ": " + d.reason);
    }
    const auto& walk = result.walk;
    for (const auto& lost : walk.lostStreams)
        lines.push_back("dropped: stream " + std::to_string(lost.stream) +
                        " (its stream header is lost): " + Count(lost.packets, "packet") + ", " +
                        Count(lost.bytes, "byte"));
    // A copy, since the result is const. The events stay in the order header, data, trailer and
    // are not sorted by offset.
    std::vector<rmff::WalkEvent> events = result.headerEvents;
    events.insert(events.end(), walk.events.begin(), walk.events.end());
    events.insert(events.end(), result.trailer.events.begin(), result.trailer.events.end());
    for (const auto& e : events) {
        std::string at = " at offset " + std::to_string(e.offset);
        // Without a reason the line ends at the offset, with no colon left hanging.
        std::string reason = e.reason.empty() ? "" : ": " + e.reason;
        switch (e.kind) {
        case rmff::WalkEvent::Kind::Range:
            lines.push_back("dropped: " + Count(e.size, e.zeros ? "zero byte" : "damaged byte") +
                            at + reason);
            break;
        case rmff::WalkEvent::Kind::Packet:
            lines.push_back("dropped: packet of " + Count(e.size, "byte") + at + reason);
            break;
        case rmff::WalkEvent::Kind::Mended:
            lines.push_back("mended: packet of " + Count(e.size, "byte") + at + reason);
            break;
        case rmff::WalkEvent::Kind::HeaderRange:
            lines.push_back("dropped: " + Count(e.size, e.zeros ? "zero byte" : "header byte") +
                            at + reason);
            break;
        case rmff::WalkEvent::Kind::HeaderMended:
            lines.push_back("mended: header" + at + reason);
            break;
        case rmff::WalkEvent::Kind::Skipped:
            lines.push_back("dropped: " + Count(e.size, "byte") + at + reason);
            break;
        }
    }
    // Drops that are only counted still get a line with their total, so a check finds the damage
    // even if nothing else is listed.
    if (walk.unlistedDrops > 0)
        lines.push_back("dropped: " + Count(walk.unlistedDrops, "more range") + " of " +
                        Count(walk.unlistedDroppedBytes, "byte"));
    if (walk.unlistedMends > 0)
        lines.push_back("mended: " + Count(walk.unlistedMends, "more packet"));
    // Reported only when the walk ran to the end of the file and fewer packets were found than
    // announced: 100 announced and 87 found gives 13. Finding more than announced gives no line.
    if (walk.end == rmff::DataEnd::EndOfFile && walk.announced > walk.found)
        lines.push_back("dropped: " + Count(walk.announced - walk.found, "packet") + " of the " +
                        std::to_string(walk.announced) +
                        " that the DATA headers announce: not in the file");
    if (walk.cutPacket)
        lines.push_back("dropped: cut-off packet of " + Count(walk.cutPacket->size, "byte") +
                        " at offset " + std::to_string(walk.cutPacket->offset));
    // The tail ends where the file ends, so its offset is counted back from there: 200 zero bytes
    // in a file of 1000 start at 800.
    if (walk.zeroTail > 0)
        lines.push_back("dropped: zero-filled tail of " + Count(walk.zeroTail, "byte") +
                        " at offset " + std::to_string(inputSize - walk.zeroTail));
    const rmff::Trailer& trailer = result.trailer;
    if (trailer.indexCut || trailer.metadataCut) {
        // The cut-off part reaches to the metadata if that starts after the cut, else to the end
        // of the file. With a cut at 900 in a file of 1000, metadata at 950 gives 50 bytes, and
        // none gives 100. If both flags are set, the line names the index.
        uint64_t end = trailer.metadata && trailer.metadata->offset > trailer.cutFrom
                           ? trailer.metadata->offset
                           : inputSize;
        lines.push_back(std::string("dropped: cut-off ") +
                        (trailer.indexCut ? "index" : "metadata tail") + " of " +
                        Count(end - trailer.cutFrom, "byte") + " at offset " +
                        std::to_string(trailer.cutFrom));
    }
    // Mended packets and copies are mentioned only when there are some; the byte account always
    // follows.
    if (mode == Mode::Repair)
        lines.push_back(
            "repaired: " + Count(result.packets, "packet") + " kept" +
            (walk.mended ? ", " + std::to_string(walk.mended) + " mended" : "") +
            (walk.duplicates ? ", " + std::to_string(walk.duplicates) +
                                   (walk.duplicates == 1 ? " copy" : " copies") + " left out"
                             : "") +
            ", index rebuilt, durations and sizes recomputed; " + AccountText(result, inputSize));
    return lines;
}

std::string WroteLine(const std::string& output, const StreamPlan& plan,
                      const ConversionResult& result, Mode mode) {
    // The number of streams comes from the plan, while packets, duration and size come from what
    // the conversion produced.
    return "wrote: " + output + " (" + ModeName(mode) + ", " + Count(plan.keptPhysical, "stream") +
           ", " + Count(result.packets, "packet") + ", " + Seconds(result.duration) + ", " +
           Count(result.size, "byte") + ")";
}

} // namespace quorpel

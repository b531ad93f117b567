/*
 * Chooses the streams to write, numbers them without gaps and rewrites the kept headers to match.
 * PlanStreams goes over the header several times: to size the number table, to mark the physical
 * streams, to keep or drop each object, and to replace the old numbers. The replacing comes last
 * because a logical stream may refer to one further on in the header, whose new number is not
 * known earlier.
 */
#include "tools/quorpel/convert/stream_plan.h"

#include "tools/rmff/errors.h"
#include "tools/rmff/format/logical_stream.h"
#include "tools/rmff/format/stream_kind.h"

#include <algorithm>
#include <optional>

namespace quorpel {
namespace {

using rmff::StreamKind;

// File-info streams pass in every mode; DecideLogical still has its say on them.
bool Wanted(StreamKind kind, Mode mode) {
    switch (mode) {
    case Mode::Repair:
        return true;
    case Mode::Audio:
        return kind == StreamKind::Audio || kind == StreamKind::LogicalAudio ||
               kind == StreamKind::FileInfo;
    case Mode::Video:
        return kind == StreamKind::Video || kind == StreamKind::LogicalVideo ||
               kind == StreamKind::FileInfo;
    }
    return false;
}

const char* MissingKind(Mode mode) {
    switch (mode) {
    case Mode::Audio:
        return "has no audio stream";
    case Mode::Video:
        return "has no video stream";
    case Mode::Repair:
        break;
    }
    return "has no stream that carries media";
}

// `logical` is filled only when the stream's header could be parsed. A stream kept without it has
// no inner references to renumber.
struct Decision {
    bool keep = false;
    std::optional<rmff::LogicalStream> logical;
    std::string reason;
};

// A logical stream is kept only when every stream it refers to is written.
Decision DecideLogical(const rmff::MediaProperties& m, const std::vector<bool>& kept) {
    Decision d;
    rmff::LogicalStream logical;
    if (!rmff::ParseLogicalStream(m.typeSpecific, logical)) {
        // A plain file-info block refers to no stream, so an unreadable one is kept as it is.
        d.keep = rmff::Classify(m) == StreamKind::FileInfo;
        if (!d.keep) d.reason = "unreadable logical stream header";
        return d;
    }
    // A number past the end of the table counts as not written, and so does that of a logical
    // stream, since only physical ones are marked.
    auto written = [&](uint16_t n) { return n < kept.size() && kept[n]; };
    // all_of holds for an empty list, so a logical stream that refers to nothing is kept.
    d.keep = std::all_of(logical.physicalStreams.begin(), logical.physicalStreams.end(), written) &&
             std::all_of(logical.ruleToStream.begin(), logical.ruleToStream.end(), written);
    if (!d.keep) d.reason = "refers to streams that are not written";
    d.logical = std::move(logical);
    return d;
}

} // namespace

StreamPlan PlanStreams(const rmff::Header& header, Mode mode) {
    StreamPlan plan;
    plan.header.fileHeader = header.fileHeader;
    // One more than the largest number, so that it can be used as an index: streams 0 and 5 give
    // six entries.
    size_t numbers = 0;
    for (const auto& object : header.objects)
        if (auto* m = std::get_if<rmff::MediaProperties>(&object))
            numbers = std::max<size_t>(numbers, m->streamNumber + 1u);
    plan.newNumber.assign(numbers, -1);
    // Physical streams are marked first: logical ones are decided by what they refer to.
    std::vector<bool> keptPhysical(numbers, false);
    for (const auto& object : header.objects) {
        auto* m = std::get_if<rmff::MediaProperties>(&object);
        if (!m || !rmff::IsPhysical(rmff::Classify(*m))) continue;
        // Unwanted streams are listed as well, because their packets are in the data too and the
        // walk has to know them.
        plan.packetStreams.push_back(m->streamNumber);
        keptPhysical[m->streamNumber] = Wanted(rmff::Classify(*m), mode);
    }
    std::vector<std::pair<size_t, rmff::LogicalStream>> logicals;
    int32_t next = 0;
    for (const auto& object : header.objects) {
        auto* m = std::get_if<rmff::MediaProperties>(&object);
        if (!m) {
            plan.header.objects.push_back(object);
            continue;
        }
        StreamKind kind = rmff::Classify(*m);
        Decision d;
        if (Wanted(kind, mode))
            d = rmff::IsPhysical(kind) ? Decision{true, {}, {}} : DecideLogical(*m, keptPhysical);
        if (!d.keep) {
            plan.dropped.push_back({m, d.reason});
            continue;
        }
        // Physical and logical streams share one sequence: if 0, 2 and 3 are kept, they become 0,
        // 1 and 2.
        plan.newNumber[m->streamNumber] = next++;
        if (rmff::IsPhysical(kind)) ++plan.keptPhysical;
        // The size before the push is the place this object will get. An index stays valid when
        // the vector grows, which a pointer would not.
        if (d.logical) logicals.emplace_back(plan.header.objects.size(), std::move(*d.logical));
        plan.header.objects.push_back(*m);
    }
    // Kept logical streams do not count here, as they carry no packets of their own.
    if (plan.keptPhysical == 0) throw rmff::InputError(MissingKind(mode));
    // Up to here the copies hold input numbers, which is what newNumber is indexed by, so this may
    // run only once.
    for (auto& object : plan.header.objects)
        if (auto* m = std::get_if<rmff::MediaProperties>(&object))
            m->streamNumber = static_cast<uint16_t>(plan.newNumber[m->streamNumber]);
    // DecideLogical kept only streams whose references are all written, so no -1 is looked up
    // here, which the cast would turn into 65535.
    for (auto& [index, logical] : logicals) {
        for (auto& n : logical.physicalStreams)
            n = static_cast<uint16_t>(plan.newNumber[n]);
        for (auto& n : logical.ruleToStream)
            n = static_cast<uint16_t>(plan.newNumber[n]);
        rmff::StoreLogicalStream(
            logical, std::get<rmff::MediaProperties>(plan.header.objects[index]).typeSpecific);
    }
    return plan;
}

} // namespace quorpel

#pragma once

#include "tools/quorpel/modes/mode.h"
#include "tools/rmff/format/objects.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorpel {

struct DroppedStream {
    const rmff::MediaProperties* stream; // in the input header
    std::string reason;                  // empty when dropped because of its kind
};

// Which streams are written and under which numbers.
struct StreamPlan {
    rmff::Header header;            // kept objects, streams renumbered 0..n-1 in header order
    std::vector<int32_t> newNumber; // by input stream number (up to the largest); -1: not written
    std::vector<uint16_t> packetStreams; // input numbers of every stream that carries packets
    std::vector<DroppedStream> dropped;
    uint16_t keptPhysical = 0;
};

// Keeps the physical streams of the asked kind (all in repair), the logical streams of that kind
// whose physical streams are all kept, and logical-fileinfo. Throws InputError when no stream of
// the asked kind exists. `header` must outlive the plan.
StreamPlan PlanStreams(const rmff::Header& header, Mode mode);

} // namespace quorpel

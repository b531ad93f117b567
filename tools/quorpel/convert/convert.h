#pragma once

#include "tools/quorpel/convert/stream_plan.h"
#include "tools/rmff/io/sink.h"
#include "tools/rmff/io/window.h"
#include "tools/rmff/read/header_reader.h"
#include "tools/rmff/read/packet_walker.h"
#include "tools/rmff/read/trailer.h"

#include <functional>

namespace quorpel {

struct ConversionResult {
    std::vector<rmff::WalkEvent> headerEvents; // what reading the header mended or left out
    rmff::ByteAccount headerAccount;           // the bytes before the packets
    rmff::WalkSummary walk;                    // its account: the rest
    rmff::Trailer trailer;
    uint32_t packets = 0;
    uint32_t duration = 0;
    uint64_t size = 0;
};

using ProgressFn = std::function<void(uint64_t done, uint64_t total)>;

// Streams the intact packets of the planned streams, walked from the start of the data, into
// `out`, then the rebuilt index and a complete metadata tail. Throws InputError when nothing can
// be written.
ConversionResult Convert(rmff::Window& input, const rmff::ParsedHeader& header,
                         const StreamPlan& plan, rmff::Sink& out, const ProgressFn& progress);

} // namespace quorpel

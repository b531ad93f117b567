#pragma once

#include "quorpel/convert/StreamPlan.h"
#include "rmff/io/Sink.h"
#include "rmff/io/Window.h"
#include "rmff/read/PacketWalker.h"
#include "rmff/read/Trailer.h"

#include <functional>

namespace quorpel {

struct ConversionResult {
    rmff::WalkSummary walk;
    rmff::Trailer trailer;
    uint32_t packets = 0;
    uint32_t duration = 0;
    uint64_t size = 0;
};

using ProgressFn = std::function<void(uint64_t done, uint64_t total)>;

// Streams the intact packets of the planned streams, walked from `dataStart`, into `out`, then the rebuilt
// index and a complete metadata tail. Throws InputError when nothing can be written.
ConversionResult Convert(rmff::Window& input, uint64_t dataStart, const StreamPlan& plan,
                         rmff::Sink& out, const ProgressFn& progress);

} // namespace quorpel

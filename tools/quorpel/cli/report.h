#pragma once

#include "tools/quorpel/convert/convert.h"
#include "tools/quorpel/convert/stream_plan.h"
#include "tools/quorpel/modes/mode.h"
#include "tools/rmff/format/objects.h"

#include <string>
#include <vector>

namespace quorpel {

// "stream 1: audio dnet 3.030 s"
std::string StreamLine(const rmff::MediaProperties& stream);

// "dropped: ..." for every stream left out and every damaged range skipped, then for a repair a
// "repaired: ..." line.
std::vector<std::string> OutcomeLines(const StreamPlan& plan, const ConversionResult& result,
                                      Mode mode, uint64_t inputSize);

// "bytes of N: K kept, M mended, C in copies, F another file's, D dropped": where every byte
// of the input went (the parts add up to N).
std::string AccountText(const ConversionResult& result, uint64_t inputSize);

// "wrote: OUT (audio, 1 stream, 87 packets, 3.029 s, 45678 bytes)"
std::string WroteLine(const std::string& output, const StreamPlan& plan,
                      const ConversionResult& result, Mode mode);

} // namespace quorpel

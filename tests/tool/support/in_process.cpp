/*
 * Runs one conversion wholly in memory: the header is read through a window over the input, a
 * stream plan is drawn from it, and the converter writes into a memory sink. Stream lines are
 * gathered first and outcome lines after them, so their order matches those steps.
 */
#include "tests/tool/support/in_process.h"

#include "tools/quorpel/cli/report.h"
#include "tools/quorpel/convert/convert.h"
#include "tools/quorpel/convert/stream_plan.h"
#include "tools/rmff/errors.h"
#include "tools/rmff/io/sink.h"
#include "tools/rmff/io/source.h"
#include "tools/rmff/read/header_reader.h"

namespace tooltest {

InProcess ConvertBytes(const std::vector<uint8_t>& input, quorpel::Mode mode, size_t window) {
    InProcess result;
    rmff::MemorySource source(input);
    rmff::Window w(source, window);
    try {
        rmff::ParsedHeader parsed = rmff::ReadHeader(w);
        for (const auto& object : parsed.header.objects)
            if (auto* m = std::get_if<rmff::MediaProperties>(&object))
                result.lines.push_back(quorpel::StreamLine(*m));
        quorpel::StreamPlan plan = quorpel::PlanStreams(parsed.header, mode);
        rmff::MemorySink sink;
        quorpel::ConversionResult converted =
            quorpel::Convert(w, parsed, plan, sink, [](uint64_t, uint64_t) {});
        for (auto& line : quorpel::OutcomeLines(plan, converted, mode, w.Size()))
            result.lines.push_back(std::move(line));
        // Set last, so a refusal leaves the output empty, though stream lines gathered before it
        // stay in the result.
        result.output = sink.Bytes();
    } catch (const rmff::InputError& e) {
        result.exitCode = 1;
        result.error = e.what();
    }
    return result;
}

} // namespace tooltest

// Any input, in one mode (QUORPEL_FUZZ_MODE, one target per mode so that each stays fast): the
// reader, walker and writer must not crash, hang or leak; in repair, whatever is written must be
// a file that repairing again soon leaves as it is. (Byte for byte the first time is what the
// tests ask of damaged copies of real files; in a hostile input a packet whose neighbours were
// damage too may be judged again once they are gone.)
#include "tools/quorpel/convert/convert.h"
#include "tools/quorpel/convert/stream_plan.h"
#include "tools/rmff/errors.h"
#include "tools/rmff/io/source.h"
#include "tools/rmff/read/header_reader.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace {

// The smallest window the walker takes (a whole packet and a scan chunk must fit), so that the
// larger inputs cross window refills.
constexpr size_t kWindow = 64 * 1024 + 16;
// Repairs of a repair before it must be left as it is.
constexpr int kPasses = 3;

std::optional<std::vector<uint8_t>> Convert(std::span<const uint8_t> bytes, quorpel::Mode mode) {
    rmff::MemorySource source(bytes);
    rmff::Window window(source, kWindow);
    try {
        rmff::ParsedHeader parsed = rmff::ReadHeader(window);
        quorpel::StreamPlan plan = quorpel::PlanStreams(parsed.header, mode);
        rmff::MemorySink out;
        quorpel::Convert(window, parsed, plan, out, [](uint64_t, uint64_t) {});
        return out.Bytes();
    } catch (const rmff::InputError&) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr auto kMode = quorpel::Mode::QUORPEL_FUZZ_MODE;
    auto written = Convert(std::span<const uint8_t>(data, size), kMode);
    if (kMode != quorpel::Mode::Repair || !written) return 0;
    for (int pass = 0; pass < kPasses; ++pass) {
        auto again = Convert(*written, quorpel::Mode::Repair);
        if (!again) __builtin_trap();
        if (*again == *written) return 0;
        written = std::move(again);
    }
    __builtin_trap();
}

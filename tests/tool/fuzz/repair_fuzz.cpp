// Any input: the reader and walker must not crash, hang or leak, and whatever is written must be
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

// The smallest window the walker takes (a whole packet and a scan chunk must fit): inputs up to
// scripts/fuzz-tool's -max_len are four times larger, so walking them crosses window refills.
constexpr size_t kWindow = 64 * 1024 + 16;
// Repairs of a repair before it must be left as it is.
constexpr int kPasses = 4;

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
    std::span<const uint8_t> input(data, size);
    Convert(input, quorpel::Mode::Audio);
    Convert(input, quorpel::Mode::Video);
    auto repaired = Convert(input, quorpel::Mode::Repair);
    if (!repaired) return 0;
    for (int pass = 0; pass < kPasses; ++pass) {
        auto again = Convert(*repaired, quorpel::Mode::Repair);
        if (!again) __builtin_trap();
        if (*again == *repaired) return 0;
        repaired = std::move(again);
    }
    __builtin_trap();
}

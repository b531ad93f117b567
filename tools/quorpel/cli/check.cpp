/*
 * Judges each file by converting it in Repair mode into a sink that keeps nothing, then reads the
 * verdict off the lines that OutcomeLines makes of the result. An InputError makes that one file
 * unusable and the next is still checked; other exceptions leave Check and reach main's handler.
 * The exit code follows the worst verdict.
 */
#include "tools/quorpel/cli/check.h"

#include "tools/quorpel/cli/report.h"
#include "tools/quorpel/cli/run.h"
#include "tools/quorpel/convert/convert.h"
#include "tools/quorpel/convert/stream_plan.h"
#include "tools/quorpel/files/input_file.h"
#include "tools/rmff/errors.h"
#include "tools/rmff/io/discard_sink.h"
#include "tools/rmff/read/header_reader.h"

#include <algorithm>

namespace quorpel {
namespace {

// Ordered from best to worst: Check picks the worst with std::max, so a new order would change the
// exit code.
enum class Verdict { Intact, Damaged, Unusable };

Verdict CheckOne(const std::string& file, Console& console) {
    console.Line("check: " + file);
    try {
        InputFile input(file);
        rmff::Window window(input.Source());
        rmff::ParsedHeader parsed = rmff::ReadHeader(window);
        for (const auto& object : parsed.header.objects)
            if (auto* m = std::get_if<rmff::MediaProperties>(&object)) console.Line(StreamLine(*m));
        StreamPlan plan = PlanStreams(parsed.header, Mode::Repair);
        rmff::DiscardSink sink;
        ConversionResult result = Convert(window, parsed, plan, sink, [](uint64_t, uint64_t) {});
        window.Verify();
        std::vector<std::string> lines = OutcomeLines(plan, result, Mode::Repair, window.Size());
        for (const auto& line : lines)
            console.Line(line);
        // Relies on the prefixes that OutcomeLines writes. The "repaired: " line is always there
        // in this mode and does not count, so copies mentioned only in it leave a file intact.
        bool damaged = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
            return l.rfind("dropped: ", 0) == 0 || l.rfind("mended: ", 0) == 0;
        });
        if (!damaged) {
            console.Line("verdict: intact");
            return Verdict::Intact;
        }
        // The header and the data walk keep separate accounts; only their sum covers the whole
        // file.
        uint64_t kept = result.headerAccount.Bytes(rmff::Share::Kept) +
                        result.walk.account.Bytes(rmff::Share::Kept);
        uint64_t mended = result.headerAccount.Bytes(rmff::Share::Mended) +
                          result.walk.account.Bytes(rmff::Share::Mended);
        uint64_t size = window.Size();
        // What is left out is the remainder, copies and another file's bytes included: of 1000
        // bytes with 900 kept and 20 mended, a repair keeps 920 and leaves out 80.
        console.Line("verdict: damaged: a repair keeps " + std::to_string(result.packets) +
                     " packets and " + std::to_string(kept + mended) + " of the " +
                     std::to_string(size) + " bytes (" + std::to_string(mended) +
                     " mended), and leaves out " + std::to_string(size - kept - mended));
        return Verdict::Damaged;
    } catch (const rmff::InputError& e) {
        console.Line(std::string("verdict: unusable: ") + e.what());
        return Verdict::Unusable;
    }
}

} // namespace

// Every file is checked, even after an unusable one. An empty list would return kExitOk, but
// ParseArguments refuses --check without a file.
int Check(const std::vector<std::string>& files, Console& console) {
    Verdict worst = Verdict::Intact;
    for (const auto& file : files)
        worst = std::max(worst, CheckOne(file, console));
    switch (worst) {
    case Verdict::Intact:
        return kExitOk;
    case Verdict::Damaged:
        return kExitDamaged;
    case Verdict::Unusable:
        break;
    }
    return kExitInput;
}

} // namespace quorpel

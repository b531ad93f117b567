/*
 * Reads byte counts back out of a repair's printed lines, so that tests can add them up. The
 * patterns repeat the wording of those lines and must change along with it.
 */
#include "tests/tool/support/report_lines.h"

#include <regex>

namespace tooltest {

// Takes the first line that begins with "repaired: " and holds all six numbers; without one the
// result is empty.
std::optional<ByteShares> SharesOf(const std::vector<std::string>& lines) {
    static const std::regex shares("bytes of ([0-9]+): ([0-9]+) kept, ([0-9]+) mended, ([0-9]+) "
                                   "in copies, ([0-9]+) another file's, ([0-9]+) dropped");
    for (const auto& line : lines) {
        std::smatch m;
        if (line.rfind("repaired: ", 0) != 0 || !std::regex_search(line, m, shares)) continue;
        auto n = [&](size_t i) { return std::stoull(m[i].str()); };
        return ByteShares{n(1), n(2), n(3), n(4), n(5), n(6)};
    }
    return std::nullopt;
}

uint64_t NamedBytes(const std::vector<std::string>& lines) {
    static const std::regex lostStream("^dropped: stream [0-9]+ \\(its stream header is lost\\): "
                                       "[0-9]+ packets?, ([0-9]+) bytes?");
    static const std::regex unlisted("^dropped: [0-9]+ more ranges? of ([0-9]+) bytes?");
    static const std::regex bytes("^dropped: (?:packet of |cut-off packet of |zero-filled tail "
                                  "of |cut-off index of |cut-off metadata tail of )?([0-9]+) ");
    uint64_t named = 0;
    for (const auto& line : lines) {
        std::smatch m;
        // Must come before the skip below, because lost-stream lines also begin with "dropped:
        // stream ". For example, "dropped: stream 3 (its stream header is lost): 4 packets, 900
        // bytes" adds 900.
        if (std::regex_search(line, m, lostStream) || std::regex_search(line, m, unlisted)) {
            named += std::stoull(m[1].str());
        } else if (line.rfind("dropped: stream ", 0) == 0 ||
                   line.find(" that the DATA headers announce") != std::string::npos) {
            continue;
        } else if (std::regex_search(line, m, bytes)) {
            named += std::stoull(m[1].str());
        }
    }
    return named;
}

} // namespace tooltest

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tooltest {

// The "bytes of N: ..." part of a repair's "repaired:" line.
struct ByteShares {
    uint64_t total = 0, kept = 0, mended = 0, copies = 0, foreign = 0, dropped = 0;
    uint64_t Sum() const { return kept + mended + copies + foreign + dropped; }
};
std::optional<ByteShares> SharesOf(const std::vector<std::string>& lines);

// The bytes the "dropped:" lines name, each line once (streams a mode leaves out, and packets
// the DATA headers announce, are no bytes of the input).
uint64_t NamedBytes(const std::vector<std::string>& lines);

} // namespace tooltest

#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace rmff {

// The stream references inside a logical stream header (type-specific data of logical-* streams).
struct LogicalStream {
    std::vector<uint16_t> physicalStreams;
    std::vector<uint32_t> dataOffsets;
    std::vector<uint16_t> ruleToStream;
};

bool ParseLogicalStream(std::span<const uint8_t> typeSpecific, LogicalStream& out);

// Writes the references back; the counts must be those parsed from `typeSpecific`, so every
// other byte (properties included) stays as it was.
void StoreLogicalStream(const LogicalStream& logical, std::vector<uint8_t>& typeSpecific);

} // namespace rmff

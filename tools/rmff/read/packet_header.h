#pragma once

#include "tools/rmff/read/packet_candidate.h"
#include "tools/rmff/read/packet_info.h"
#include "tools/rmff/read/stream_timing.h"

#include <cstdint>
#include <span>

namespace rmff {

// Flag bits a version 0 packet may have: reliable, key frame.
inline constexpr uint8_t kPacketFlags = 0x03;

// The one reading of a packet header's fields that everything reading packets shares: the
// header in `b` (up to 13 bytes, fewer where the input ends) at `offset`, each field with whether
// it is plausible: a version of 0 or 1, a length that holds the header, a stream number that
// `streams` has (any, without a table), flags no packet lacks. A header whose version is damaged
// is read as version 0, the common one. Where the bytes end inside the header, `fit` is PastEnd
// for a header plausible so far, else Bad; otherwise it is left Bad, for the caller to say where
// the length leads.
PacketCandidate ReadPacketHeader(std::span<const uint8_t> b, uint64_t offset,
                                 const StreamTable* streams);

} // namespace rmff

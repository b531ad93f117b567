#pragma once

#include "tests/tool/support/rm_layout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tooltest {

// Kinds of damage a download or a disk does to a file.
enum class DamageKind {
    HeaderBits,    // one flipped bit in one packet header
    Zeros,         // a zero-filled range (multi-connection download gap)
    Noise,         // a range of random bytes
    Cut,           // the file cut off
    ZeroTail,      // zero-filled from some point to the end (preallocated download)
    Junk,          // random bytes inserted
    Deleted,       // a range left out
    Duplicated,    // a range written twice
    EndMarker,     // an object id (INDX, TAG, RMMD, RMJE, DATA) between two packets
    HeaderObjects, // a flipped bit or a changed byte in the header objects or the DATA header
    Restart,       // the first part of the file, then the whole file again (restarted download)
    JoinSelf,      // the file twice
    JoinOther,     // the file, then another file (the same header but for one field, other data)
    Burst,         // a few short noise ranges close together
    Several,       // damage of several kinds at several places
    Swapped,       // two neighbouring blocks of whole packets swapped
    Splice,        // whole packets from elsewhere in the file inserted between two packets
    FfPadding,     // a range of 0xFF bytes
    ByteSwapped,   // the 16-bit fields of a packet header byte-swapped
    IndexBetween,  // an empty index and a second DATA header between two packets
};

inline constexpr DamageKind kDamageKinds[] = {
    DamageKind::HeaderBits,    DamageKind::Zeros,        DamageKind::Noise,
    DamageKind::Cut,           DamageKind::ZeroTail,     DamageKind::Junk,
    DamageKind::Deleted,       DamageKind::Duplicated,   DamageKind::EndMarker,
    DamageKind::HeaderObjects, DamageKind::Restart,      DamageKind::JoinSelf,
    DamageKind::JoinOther,     DamageKind::Burst,        DamageKind::Several,
    DamageKind::Swapped,       DamageKind::Splice,       DamageKind::FfPadding,
    DamageKind::ByteSwapped,   DamageKind::IndexBetween,
};

// "header-bits", "zeros", ...
const char* DamageName(DamageKind kind);

// The damaged file as pieces: bytes of the clean file at `from`, or bytes the damage made.
struct Piece {
    uint64_t from = 0;
    uint64_t size = 0;
    bool clean = true;
};

struct DamagedCopy {
    DamageKind kind = DamageKind::Zeros;
    std::string what; // the damage in a few words, with offsets in the clean file
    std::vector<uint8_t> bytes;
    std::vector<Piece> pieces;

    // True when clean bytes [offset, offset + size) are in the copy unchanged (as one piece).
    bool Whole(uint64_t offset, uint64_t size) const;
    // True when some clean byte of [offset, offset + size) is in the copy unchanged.
    bool Touches(uint64_t offset, uint64_t size) const;
};

// Damaged copies of a well-formed file, `perKind` of every kind, the same for the same seed.
std::vector<DamagedCopy> DamageCorpus(const std::vector<uint8_t>& clean, const Layout& layout,
                                      uint64_t seed, int perKind);

// One damaged copy of the given kind.
DamagedCopy Damage(const std::vector<uint8_t>& clean, const Layout& layout, DamageKind kind,
                   uint64_t seed);

} // namespace tooltest

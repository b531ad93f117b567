#pragma once

#include "tools/rmff/format/objects.h"
#include "tools/rmff/io/window.h"
#include "tools/rmff/read/byte_account.h"
#include "tools/rmff/read/walk_summary.h"

#include <vector>

namespace rmff {

struct ParsedHeader {
    Header header;
    uint64_t dataStart = 0;            // where packets start: after the first DATA header
    std::vector<WalkEvent> events;     // header objects mended or left out, in file order
    std::vector<uint16_t> lostStreams; // numbers packets use whose stream header is lost
    ByteAccount account;               // where the bytes before `dataStart` went
};

// Limits on what the header may make the reader hold in memory.
inline constexpr uint64_t kMaxHeaderObjectBytes = uint64_t{1} << 20; // one object
inline constexpr uint64_t kMaxHeaderBytes = uint64_t{4} << 20;       // all objects kept
inline constexpr size_t kMaxHeaderObjects = 1024;                    // objects kept
inline constexpr size_t kMaxStreams = 1024;                          // stream headers

// Reads every object before the first DATA. Old INDX objects found there are left out, since an
// index is always rebuilt.
//
// An object is taken as its size says only when what follows it starts something (another
// object, the DATA header or packets); otherwise the size its content gives is tried (PROP,
// MDPR, CONT), a DATA header whose id is damaged is recognised by the packets behind it, and
// anything else is skipped up to the next object or packet that checks out. File properties are
// rebuilt when missing, as all their fields are recomputed anyway. Stream headers whose number
// names no packets are matched to the numbers the packets use. Every object mended or left out
// is listed in `events`. Unknown objects beyond the memory limits are left out; stream headers
// beyond them, and headers that cannot be used, throw InputError naming the reason.
ParsedHeader ReadHeader(Window& window);

} // namespace rmff

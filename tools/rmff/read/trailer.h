#pragma once

#include "tools/rmff/io/window.h"
#include "tools/rmff/read/walk_summary.h"

#include <optional>
#include <vector>

namespace rmff {

// What follows the media data: the old index (always rebuilt) and the metadata tail
// (RMMD ... RMJE and/or an ID3v1 TAG) that is copied only when complete.
struct Trailer {
    std::optional<ByteRange> metadata; // complete tail, up to the end of the file
    std::optional<ByteRange> index;    // the old index objects, whole
    bool indexCut = false;             // the old index runs past the end of the file
    bool metadataCut = false;          // a tail starts but is incomplete
    uint64_t cutFrom = 0;              // where what is cut off starts
    std::vector<WalkEvent> events;     // damage seen in the old index
};

// Reads what follows the data, and puts it in the walk's account: the index as kept (it is
// rebuilt), a complete tail as kept, what is cut off as dropped. Bytes among them that are none
// of these stay unclaimed.
Trailer ReadTrailer(Window& window, WalkSummary& walk);

} // namespace rmff

#pragma once

#include "tools/rmff/io/window.h"
#include "tools/rmff/read/walk_summary.h"

#include <optional>

namespace rmff {

// What follows the media data: the old index (always rebuilt) and the metadata tail
// (RMMD ... RMJE and/or an ID3v1 TAG) that is copied only when complete.
struct Trailer {
    std::optional<ByteRange> metadata; // complete tail, up to the end of the file
    bool indexCut = false;             // the old index runs past the end of the file
    bool metadataCut = false;          // a tail starts but is incomplete
};

Trailer ReadTrailer(Window& window, const WalkSummary& walk);

} // namespace rmff

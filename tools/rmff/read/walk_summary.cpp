/*
 * Tallies events one by one: the totals of drops grow whether or not the event still fits the
 * list, which stops at kMaxListed.
 */
#include "tools/rmff/read/walk_summary.h"

namespace rmff {

void WalkSummary::Record(WalkEvent event) {
    bool mend = event.kind == WalkEvent::Kind::Mended;
    if (!mend) {
        ++droppedRanges;
        droppedBytes += event.size;
    }
    if (events.size() < kMaxListed) {
        events.push_back(std::move(event));
    } else if (mend) {
        ++unlistedMends;
    } else {
        ++unlistedDrops;
        unlistedDroppedBytes += event.size;
    }
}

} // namespace rmff

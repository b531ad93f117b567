/*
 * Enters each drop or mend in the byte account, then in totals that go on counting once the list
 * is full.
 */
#include "tools/rmff/read/walk_summary.h"

namespace rmff {

void WalkSummary::Record(WalkEvent event, std::optional<Share> share) {
    bool mend = event.kind == WalkEvent::Kind::Mended;
    // A share passed in changes only the account; the totals still go by the event's kind.
    account.Add(event.offset, event.size, share.value_or(mend ? Share::Mended : Share::Dropped));
    Listed(std::move(event));
}

void WalkSummary::RecordUnclaimed(const std::vector<ByteRange>& unclaimed) {
    // Goes past the account, which named these ranges itself.
    for (const ByteRange& r : unclaimed)
        Listed({WalkEvent::Kind::Range, r.offset, r.size, r.zeros, {}});
}

void WalkSummary::Listed(WalkEvent event) {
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

/*
 * Holds the lines and shows them in the view with a delay. Each edit updates FItems and FLength
 * together, then calls Changed, which trims to the limit and starts the timer unless an update is
 * open. The timer runs Refresh, which hands over the whole list. Typing takes the opposite path
 * through TakeTyping and replaces the list.
 */
#include "platform/toolkit/widgets/memo_lines.h"

#include "platform/support/line_breaks.h"
#include "platform/toolkit/widgets/backend.h"

#include <algorithm>
#include <stdexcept>

namespace {
std::size_t JoinedLength(std::size_t textLength, bool first) {
    // One character for the break before each line but the first: "ab" and "c" make 2 + 2 = 4.
    return textLength + (first ? 0 : 1);
}
} // namespace

TMemoLines::TMemoLines(TNativeMemo& view) : FView(view), FRefreshTimer(nullptr) {
    FRefreshTimer.SetEnabled(false);
    FRefreshTimer.SetInterval(RefreshIntervalMs);
    FRefreshTimer.OnTimer = [this](TObject*) {
        // Off before refreshing: the timer fires once per start, and a change made meanwhile can
        // start it anew.
        FRefreshTimer.SetEnabled(false);
        Refresh();
    };
}

int TMemoLines::Count() const {
    return static_cast<int>(FItems.size());
}

std::string TMemoLines::Get(int index) const {
    return FItems.at(static_cast<std::size_t>(index));
}

void TMemoLines::Put(int index, const std::string& text) {
    auto& item = FItems.at(static_cast<std::size_t>(index));
    FLength = FLength - item.size() + text.size();
    item = text;
    Changed();
}

int TMemoLines::Add(const std::string& text) {
    FLength += JoinedLength(text.size(), FItems.empty());
    FItems.push_back(text);
    Changed();
    return Count() - 1;
}

void TMemoLines::Delete(int index) {
    if (index < 0 || index >= Count())
        throw std::out_of_range("TMemoLines::Delete: index out of range");
    FLength -= JoinedLength(FItems[static_cast<std::size_t>(index)].size(), FItems.size() == 1);
    FItems.erase(FItems.begin() + index);
    Changed();
}

void TMemoLines::Clear() {
    FItems.clear();
    FLength = 0;
    Changed();
}

void TMemoLines::SetMaxLength(int maxLength) {
    FMaxLength = std::max(maxLength, 0);
    Changed();
}

void TMemoLines::SetUpdateState(bool updating) {
    if (!updating && FDirty) StartRefreshTimer();
}

void TMemoLines::StartRefreshTimer() {
    // Not restarted by later changes: a steady stream must still be shown every interval.
    if (!FRefreshTimer.Enabled()) FRefreshTimer.SetEnabled(true);
}

void TMemoLines::Changed() {
    TrimToMaxLength();
    FDirty = true;
    if (UpdateCount() == 0) StartRefreshTimer();
}

bool TMemoLines::TrimToMaxLength() {
    if (FMaxLength == 0) return false;
    const std::size_t before = FLength;
    const auto maxLength = static_cast<std::size_t>(FMaxLength);
    // With a limit of 10, three lines of 4 make 14; dropping the first takes 5 and leaves 9.
    while (FLength > maxLength && FItems.size() > 1) {
        FLength -= FItems.front().size() + 1;
        FItems.pop_front();
        ++FDroppedSinceRefresh;
    }
    // A single line longer than the limit keeps its end, where the newest output is.
    if (FLength > maxLength) {
        FItems.front().erase(0, FLength - maxLength);
        FLength = maxLength;
    }
    return FLength != before;
}

void TMemoLines::Refresh() {
    if (!FDirty) return;
    // Reset before the view is filled, so that a change made while ShowLines runs stays pending.
    FDirty = false;
    const int dropped = FDroppedSinceRefresh;
    FDroppedSinceRefresh = 0;
    // Makes TakeTyping ignore text changes the view reports while it is being filled.
    FRefreshing = true;
    FView.ShowLines(FItems, dropped);
    FRefreshing = false;
}

void TMemoLines::TakeTyping(const std::string& text) {
    // Only what the user typed into a view that shows the whole list: pending output wins.
    if (FRefreshing || FDirty) return;
    FItems.clear();
    FLength = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; !text.empty(); ++i) {
        // "a\r\nb" breaks at 1 with length 2, so the next line starts at 3; a break at the very
        // end adds an empty last line.
        const std::size_t breakLength = LineBreakLength(text, i);
        if (breakLength == 0 && i < text.size()) continue;
        FLength += JoinedLength(i - start, FItems.empty());
        FItems.push_back(text.substr(start, i - start));
        if (i >= text.size()) break;
        i += breakLength - 1;
        start = i + 1;
    }
    // The view still shows the untrimmed text, so it needs a refresh.
    if (TrimToMaxLength()) Changed();
}

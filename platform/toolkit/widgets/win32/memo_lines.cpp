/*
 * Keeps a memo's lines in a list and shows them in batches. Each change trims the list to the
 * limit, marks it dirty and starts a one-shot timer, unless an update is in progress; the timer's
 * tick rewrites the edit's whole text. Typing travels the other way, from the edit into the list,
 * and only while no change is waiting to be shown. FLength must match the list after every change,
 * since trimming relies on it.
 */
#include "platform/toolkit/widgets/memo_lines.h"

#include "platform/toolkit/widgets/win32/window_support.h"

#include <algorithm>
#include <stdexcept>

namespace {
// A line break counts as one character, though the edit shows it as two: "ab" and "cde" make 2 + 1
// + 3 = 6.
std::size_t JoinedLength(std::size_t textLength, bool first) {
    return textLength + (first ? 0 : 1);
}
} // namespace

TMemoLines::TMemoLines(HWND editor) : FEditor(editor), FRefreshTimer(nullptr) {
    FRefreshTimer.SetEnabled(false);
    FRefreshTimer.SetInterval(RefreshIntervalMs);
    FRefreshTimer.OnTimer = [this](TObject*) {
        FRefreshTimer.SetEnabled(false);
        Refresh();
    };
    // The list, not the control, limits the text.
    SendMessageA(FEditor, EM_SETLIMITTEXT, 0, 0);
}

int TMemoLines::Count() const {
    return static_cast<int>(FItems.size());
}

std::string TMemoLines::Get(int index) const {
    // A negative index turns into a huge unsigned one, so at() throws for it as well.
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
    // Counted after Changed, which may have dropped lines from the front; the new line is still
    // the last.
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
    // Zero, or anything below it, means no limit.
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
    while (FLength > maxLength && FItems.size() > 1) {
        // The loop leaves at least one line, so the dropped one always had a separator. With a
        // limit of 6, "abc", "de", "fg" count 9; dropping "abc" takes 4 and leaves 5.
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
    FDirty = false;
    SCROLLINFO vertical{};
    vertical.cbSize = sizeof vertical;
    vertical.fMask = SIF_ALL;
    GetScrollInfo(FEditor, SB_VERT, &vertical);
    // True when the view stands at the bottom or has no scroll range. With nMax 99 and a page of
    // 20, position 80 follows the newest line and 79 stays put.
    const bool followNewest =
        vertical.nPage == 0 || vertical.nPos + static_cast<int>(vertical.nPage) > vertical.nMax;
    const int top = std::max(static_cast<int>(SendMessageA(FEditor, EM_GETFIRSTVISIBLELINE, 0, 0)) -
                                 FDroppedSinceRefresh,
                             0);
    FDroppedSinceRefresh = 0;

    std::string text;
    text.reserve(FLength + FItems.size());
    for (std::size_t i = 0; i < FItems.size(); ++i) {
        if (i > 0) text += "\r\n";
        text += FItems[i];
    }
    // Makes TakeTyping ignore change notifications caused by the rewriting below.
    FRefreshing = true;
    SendMessageA(FEditor, WM_SETREDRAW, FALSE, 0);
    SetWindowTextA(FEditor, text.c_str());
    // The caret at the start of the newest line brings it into sight without scrolling sideways
    // to the end of a long line.
    if (followNewest) {
        const LRESULT lastLine = SendMessageA(FEditor, EM_GETLINECOUNT, 0, 0) - 1;
        const LRESULT start = SendMessageA(FEditor, EM_LINEINDEX, lastLine, 0);
        SendMessageA(FEditor, EM_SETSEL, start, start);
        SendMessageA(FEditor, EM_SCROLLCARET, 0, 0);
    } else {
        SendMessageA(FEditor, EM_LINESCROLL, 0, top);
    }
    SendMessageA(FEditor, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(FEditor, nullptr, TRUE);
    FRefreshing = false;
}

void TMemoLines::TakeTyping() {
    // Only what the user typed into a view that shows the whole list: pending output wins.
    if (FRefreshing || FDirty) return;
    const std::string text = win32::WindowText(FEditor);
    FItems.clear();
    FLength = 0;
    std::size_t start = 0;
    // Empty text gives no lines, while a closing line break gives an empty last one: "a\r\n"
    // becomes "a" and "".
    while (!text.empty() && start <= text.size()) {
        std::size_t end = text.find("\r\n", start);
        std::string item = text.substr(start, end == std::string::npos ? end : end - start);
        FLength += JoinedLength(item.size(), FItems.empty());
        FItems.push_back(std::move(item));
        if (end == std::string::npos) break;
        start = end + 2;
    }
    // Without trimming, the edit already shows exactly this list and needs no refresh.
    if (TrimToMaxLength()) Changed();
}

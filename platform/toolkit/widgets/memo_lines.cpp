#include "platform/toolkit/widgets/memo_lines.h"

#include "platform/toolkit/widgets/qt_text.h"

#include <QPlainTextEdit>
#include <QScrollBar>

#include <algorithm>
#include <stdexcept>

namespace {
std::size_t JoinedLength(std::size_t textLength, bool first) {
    return textLength + (first ? 0 : 1);
}
} // namespace

TMemoLines::TMemoLines(QPlainTextEdit* editor) : FEditor(editor) {
    FRefreshTimer.setSingleShot(true);
    FRefreshTimer.setInterval(RefreshIntervalMs);
    QObject::connect(&FRefreshTimer, &QTimer::timeout, FEditor, [this] { Refresh(); });
    QObject::connect(FEditor, &QPlainTextEdit::textChanged, FEditor, [this] { TakeTyping(); });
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
    if (!updating && FDirty && !FRefreshTimer.isActive()) FRefreshTimer.start();
}

void TMemoLines::Changed() {
    TrimToMaxLength();
    FDirty = true;
    // Not restarted by later changes: a steady stream must still be shown every interval.
    if (UpdateCount() == 0 && !FRefreshTimer.isActive()) FRefreshTimer.start();
}

bool TMemoLines::TrimToMaxLength() {
    if (FMaxLength == 0) return false;
    const std::size_t before = FLength;
    const auto maxLength = static_cast<std::size_t>(FMaxLength);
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
    FDirty = false;
    QScrollBar* vertical = FEditor->verticalScrollBar();
    QScrollBar* horizontal = FEditor->horizontalScrollBar();
    const bool followNewest = vertical->value() >= vertical->maximum();
    const int top = std::max(vertical->value() - FDroppedSinceRefresh, 0);
    const int left = horizontal->value();
    FDroppedSinceRefresh = 0;

    QString text;
    for (std::size_t i = 0; i < FItems.size(); ++i) {
        if (i > 0) text += QLatin1Char('\n');
        text += ToQString(FItems[i]);
    }
    FRefreshing = true;
    FEditor->setPlainText(text);
    FRefreshing = false;
    vertical->setValue(followNewest ? vertical->maximum() : top);
    horizontal->setValue(left);
}

void TMemoLines::TakeTyping() {
    // Only what the user typed into a view that shows the whole list: pending output wins.
    if (FRefreshing || FDirty) return;
    const QString text = FEditor->toPlainText();
    FItems.clear();
    FLength = 0;
    if (!text.isEmpty()) {
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            std::string item = FromQString(line);
            FLength += JoinedLength(item.size(), FItems.empty());
            FItems.push_back(std::move(item));
        }
    }
    if (TrimToMaxLength()) Changed();
}

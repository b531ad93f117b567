/*
 * Shows a memo's lines in a QPlainTextEdit and reports its text back to the TMemo. ShowLines
 * replaces the whole text while keeping the reader's place; the textChanged connection hands the
 * full text to TextTyped. Since setPlainText also emits textChanged, TextTyped runs during
 * ShowLines too, not just when the user types.
 */
#include "platform/toolkit/widgets/memo.h"

#include "platform/toolkit/widgets/qt/qt_control.h"
#include "platform/toolkit/widgets/qt/qt_text.h"

#include <QPlainTextEdit>
#include <QScrollBar>

#include <algorithm>

namespace {
class TQtMemo : public TQtControl<TNativeMemo> {
public:
    explicit TQtMemo(TMemo& memo) : TQtControl(new QPlainTextEdit) {
        QObject::connect(Editor(), &QPlainTextEdit::textChanged, Editor(),
                         [this, &memo] { memo.TextTyped(FromQString(Editor()->toPlainText())); });
    }
    QPlainTextEdit* Editor() const { return static_cast<QPlainTextEdit*>(Widget()); }

    void SelectAll() override { Editor()->selectAll(); }
    void SetScrollBars(bool horizontal, bool vertical) override {
        auto policy = [](bool shown) {
            return shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
        };
        Editor()->setHorizontalScrollBarPolicy(policy(horizontal));
        Editor()->setVerticalScrollBarPolicy(policy(vertical));
    }
    void SetWordWrap(bool wordWrap) override {
        Editor()->setLineWrapMode(wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    }

    void ShowLines(const std::deque<std::string>& lines, int droppedAbove) override {
        QScrollBar* vertical = Editor()->verticalScrollBar();
        QScrollBar* horizontal = Editor()->horizontalScrollBar();
        // Read before the text is replaced, since setPlainText resets the scrolling. A text that
        // fits entirely has value and maximum 0 and counts as being at the end.
        const bool followNewest = vertical->value() >= vertical->maximum();
        // The bar counts in lines, so lines removed at the top shift the view by as many: at 40
        // with 5 dropped it returns to 35, at 3 with 5 dropped it stops at 0.
        const int top = std::max(vertical->value() - droppedAbove, 0);
        const int left = horizontal->value();
        QString text;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Newlines go between lines only; a trailing one would show as an extra empty line.
            if (i > 0) text += QLatin1Char('\n');
            text += ToQString(lines[i]);
        }
        Editor()->setPlainText(text);
        // The maximum is read again here because it now belongs to the new text.
        vertical->setValue(followNewest ? vertical->maximum() : top);
        horizontal->setValue(left);
    }
};
} // namespace

std::unique_ptr<TNativeMemo> CreateNativeMemo(TMemo& memo) {
    return std::make_unique<TQtMemo>(memo);
}

QPlainTextEdit* NativeEditor(const TMemo& memo) {
    return static_cast<QPlainTextEdit*>(NativeWidget(memo));
}

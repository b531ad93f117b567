#include "platform/toolkit/widgets/memo.h"

#include <QPlainTextEdit>

TMemo::TMemo(TComponent* AOwner) : TControl(AOwner, new QPlainTextEdit, true) {
    FLines = std::make_unique<TMemoLines>(Editor());
    // Tab moves on to the next control instead of typing a tab.
    Editor()->setTabChangesFocus(true);
    SetScrollBars(ssNone);
}

QPlainTextEdit* TMemo::Editor() const {
    return static_cast<QPlainTextEdit*>(Widget());
}

void TMemo::SetScrollBars(TScrollStyle scrollBars) {
    auto policy = [](bool shown) { return shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff; };
    Editor()->setHorizontalScrollBarPolicy(
        policy(scrollBars == ssHorizontal || scrollBars == ssBoth));
    Editor()->setVerticalScrollBarPolicy(policy(scrollBars == ssVertical || scrollBars == ssBoth));
}

void TMemo::SetWordWrap(bool wordWrap) {
    Editor()->setLineWrapMode(wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

#include "platform/toolkit/widgets/edit.h"

#include "platform/toolkit/widgets/qt_text.h"

#include <QLineEdit>

TEdit::TEdit(TComponent* AOwner) : TControl(AOwner, new QLineEdit, true) {}

QLineEdit* TEdit::Editor() const {
    return static_cast<QLineEdit*>(Widget());
}

std::string TEdit::Text() const {
    return FromQString(Editor()->text());
}
void TEdit::SetText(const std::string& text) {
    Editor()->setText(ToQString(text));
}

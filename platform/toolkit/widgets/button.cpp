#include "platform/toolkit/widgets/button.h"

#include "platform/toolkit/widgets/qt_text.h"

#include <QPushButton>

TButton::TButton(TComponent* AOwner) : TControl(AOwner, new QPushButton, true) {
    QObject::connect(Button(), &QPushButton::clicked, [this] {
        if (OnClick) OnClick(this);
    });
}

QPushButton* TButton::Button() const {
    return static_cast<QPushButton*>(Widget());
}

std::string TButton::Caption() const {
    return FromQString(Button()->text());
}
void TButton::SetCaption(const std::string& caption) {
    Button()->setText(ToQString(caption));
}

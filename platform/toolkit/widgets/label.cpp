#include "label.h"

#include "qt_text.h"

#include <QLabel>

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner, new QLabel, false) {}

QLabel* TLabel::Label() const { return static_cast<QLabel*>(Widget()); }

std::string TLabel::Caption() const { return FromQString(Label()->text()); }
void TLabel::SetCaption(const std::string& caption) { Label()->setText(ToQString(caption)); }

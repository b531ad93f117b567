/*
 * Keeps the label's bounds equal to the size of its text: a new caption or font is followed by a
 * fresh measurement.
 */
#include "platform/toolkit/widgets/label.h"

#include "platform/toolkit/widgets/backend.h"

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner, CreateNativeLabel(*this), false) {}

TNativeLabel& TLabel::View() const {
    return static_cast<TNativeLabel&>(Native());
}

std::string TLabel::Caption() const {
    return View().Text();
}

void TLabel::SetCaption(const std::string& caption) {
    View().SetText(caption);
    AdjustSize();
}

void TLabel::FontChanged() {
    // Comes before measuring, since the text size depends on the font.
    TControl::FontChanged();
    AdjustSize();
}

void TLabel::AdjustSize() {
    const TSize size = View().TextSize();
    SetBounds(Left(), Top(), size.Width, size.Height);
}

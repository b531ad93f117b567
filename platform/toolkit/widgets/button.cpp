/*
 * Forwards the caption to the native text control and turns Click, or Enter without modifiers,
 * into OnClick.
 */
#include "platform/toolkit/widgets/button.h"

#include "platform/toolkit/widgets/backend.h"

TButton::TButton(TComponent* AOwner) : TControl(AOwner, CreateNativeButton(*this), true) {}

TNativeTextControl& TButton::View() const {
    // The constructor gave TControl the result of CreateNativeButton, so the cast matches.
    return static_cast<TNativeTextControl&>(Native());
}

std::string TButton::Caption() const {
    return View().Text();
}
void TButton::SetCaption(const std::string& caption) {
    View().SetText(caption);
}

void TButton::Click() {
    if (OnClick) OnClick(this);
}

bool TButton::KeyDown(TKey key, TShiftState shift) {
    if (key != vkReturn || shift != 0) return false;
    Click();
    return true;
}

/*
 * Passes text and selection calls straight to the native edit that the constructor creates, and
 * hands a reported loss of focus on to OnExit if set.
 */
#include "platform/toolkit/widgets/edit.h"

#include "platform/toolkit/widgets/backend.h"

TEdit::TEdit(TComponent* AOwner) : TControl(AOwner, CreateNativeEdit(*this), true) {}

TNativeEdit& TEdit::View() const {
    return static_cast<TNativeEdit&>(Native());
}

std::string TEdit::Text() const {
    return View().Text();
}
void TEdit::SetText(const std::string& text) {
    View().SetText(text);
}

bool TEdit::SelectAll() {
    View().SelectAll();
    return true;
}

void TEdit::Exited() {
    if (OnExit) OnExit(this);
}

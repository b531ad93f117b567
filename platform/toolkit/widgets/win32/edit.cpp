/*
 * Wraps a single-line system edit window; both text methods go straight to that window, so what
 * the user typed is what Text returns.
 */
#include "platform/toolkit/widgets/edit.h"

#include "platform/toolkit/widgets/win32/window_support.h"

TEdit::TEdit(TComponent* AOwner)
    : TControl(AOwner, "EDIT", ES_AUTOHSCROLL | ES_LEFT, WS_EX_CLIENTEDGE, true) {}

std::string TEdit::Text() const {
    return win32::WindowText(Handle());
}

void TEdit::SetText(const std::string& text) {
    SetWindowTextA(Handle(), text.c_str());
}

/*
 * Wraps the native BUTTON window, which itself stores the caption; Notify turns its BN_CLICKED
 * code into OnClick and ignores other codes.
 */
#include "platform/toolkit/widgets/button.h"

#include "platform/toolkit/widgets/win32/window_support.h"

TButton::TButton(TComponent* AOwner) : TControl(AOwner, "BUTTON", BS_PUSHBUTTON, 0, true) {}

std::string TButton::Caption() const {
    return win32::WindowText(Handle());
}

void TButton::SetCaption(const std::string& caption) {
    SetWindowTextA(Handle(), caption.c_str());
}

void TButton::Notify(WORD code) {
    if (code == BN_CLICKED && OnClick) OnClick(this);
}

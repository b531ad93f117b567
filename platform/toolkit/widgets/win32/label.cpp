#include "platform/toolkit/widgets/label.h"

#include "platform/toolkit/widgets/win32/window_support.h"

// No prefix character: a caption shows every '&' it holds.
TLabel::TLabel(TComponent* AOwner) : TControl(AOwner, "STATIC", SS_LEFT | SS_NOPREFIX, 0, false) {}

std::string TLabel::Caption() const {
    return win32::WindowText(Handle());
}

void TLabel::SetCaption(const std::string& caption) {
    SetWindowTextA(Handle(), caption.c_str());
}

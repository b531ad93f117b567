#include "platform/toolkit/widgets/memo.h"

namespace {
// Scroll bars, word wrap and the horizontal scrolling of a multi-line edit are fixed when its
// window is made: these styles cover both, and SetScrollBars shows or hides the bars themselves.
constexpr DWORD MemoStyle = ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN |
                            ES_NOHIDESEL | WS_VSCROLL | WS_HSCROLL;
} // namespace

TMemo::TMemo(TComponent* AOwner)
    : TControl(AOwner, "EDIT", MemoStyle, WS_EX_CLIENTEDGE, true),
      FLines(std::make_unique<TMemoLines>(Handle())) {
    SetScrollBars(ssNone);
}

void TMemo::SetScrollBars(TScrollStyle scrollBars) {
    FScrollBars = scrollBars;
    const bool horizontal = scrollBars == ssHorizontal || scrollBars == ssBoth;
    const bool vertical = scrollBars == ssVertical || scrollBars == ssBoth;
    ShowScrollBar(Handle(), SB_HORZ, horizontal);
    ShowScrollBar(Handle(), SB_VERT, vertical);
    // Shown even while the text fits, as the classic memo shows them.
    if (horizontal) EnableScrollBar(Handle(), SB_HORZ, ESB_ENABLE_BOTH);
    if (vertical) EnableScrollBar(Handle(), SB_VERT, ESB_ENABLE_BOTH);
}

// Unwrapped only: a Win32 edit fixes its wrapping when it is made, and this program never wraps.
void TMemo::SetWordWrap(bool) {}

void TMemo::Notify(WORD code) {
    if (code == EN_CHANGE) FLines->TakeTyping();
}

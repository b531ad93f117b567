/*
 * Joins the native memo with its line list: the list pushes text to the view, while scroll bars
 * and wrapping go to it directly.
 */
#include "platform/toolkit/widgets/memo.h"

#include "platform/toolkit/widgets/backend.h"

TMemo::TMemo(TComponent* AOwner) : TControl(AOwner, CreateNativeMemo(*this), true) {
    // Needs the native view, which the base class constructor has already taken.
    FLines = std::make_unique<TMemoLines>(View());
    SetScrollBars(ssNone);
}

TNativeMemo& TMemo::View() const {
    return static_cast<TNativeMemo&>(Native());
}

void TMemo::SetScrollBars(TScrollStyle scrollBars) {
    FScrollBars = scrollBars;
    View().SetScrollBars(scrollBars == ssHorizontal || scrollBars == ssBoth,
                         scrollBars == ssVertical || scrollBars == ssBoth);
}

void TMemo::SetWordWrap(bool wordWrap) {
    FWordWrap = wordWrap;
    View().SetWordWrap(wordWrap);
}

bool TMemo::SelectAll() {
    View().SelectAll();
    return true;
}

/*
 * Keeps a control's settings in its own fields and passes what is shown on to the native part.
 * SetParent, SetBounds and SetAnchors record how far the right and bottom edges lie from the
 * form's client edges. ParentResized places the control from those distances through Place alone,
 * so they are not measured again and rounds of resizing do not drift.
 */
#include "platform/toolkit/widgets/control.h"

#include "platform/toolkit/widgets/backend.h"
#include "platform/toolkit/widgets/form.h"

#include <algorithm>

TControl::TControl(TComponent* AOwner, std::unique_ptr<TNativeControl> native, bool tabStop)
    : TComponent(AOwner), FNative(std::move(native)), FTabStop(tabStop) {}

TControl::~TControl() {
    if (FParent) FParent->RemoveControl(this);
}

void TControl::SetParent(TForm* parent) {
    if (parent == FParent) return;
    if (FParent) FParent->RemoveControl(this);
    FParent = parent;
    FNative->SetParent(parent ? &parent->Native() : nullptr);
    FNative->Place(FBounds);
    FNative->SetVisible(FVisible);
    if (!FParent) return;
    FParent->InsertControl(this);
    FontChanged();
    RememberEdgeDistances();
}

void TControl::SetBounds(int left, int top, int width, int height) {
    Place({left, top, width, height});
    RememberEdgeDistances();
}

void TControl::Place(const TBounds& bounds) {
    FBounds = bounds;
    FNative->Place(FBounds);
}

void TControl::SetVisible(bool visible) {
    FVisible = visible;
    FNative->SetVisible(visible);
}

void TControl::SetEnabled(bool enabled) {
    FEnabled = enabled;
    FNative->SetEnabled(enabled);
}

void TControl::SetAnchors(TAnchors anchors) {
    FAnchors = anchors;
    RememberEdgeDistances();
}

void TControl::SetTabOrder(int tabOrder) {
    FTabOrder = tabOrder;
    if (FParent) FParent->UpdateTabOrder();
}

bool TControl::CanFocus() const {
    return FTabStop && FVisible && FEnabled && FParent != nullptr;
}

void TControl::SetFocus() {
    FNative->SetFocus();
}

bool TControl::Focused() const {
    return FNative->Focused();
}

void TControl::FontChanged() {
    FNative->FontChanged();
}

void TControl::RememberEdgeDistances() {
    // Without a form there are no edges to measure from; SetParent measures once the control joins
    // one.
    if (!FParent) return;
    FRightDistance = FParent->ClientWidth() - (Left() + Width());
    FBottomDistance = FParent->ClientHeight() - (Top() + Height());
}

void TControl::ParentResized(int clientWidth, int clientHeight) {
    TBounds bounds = FBounds;
    // With akLeft as well the width stretches, otherwise the control moves. Left 10 and Width 80
    // in a client area 100 wide give a distance of 10; at 150 the width becomes 130, or Left
    // becomes 60.
    if (FAnchors & akRight) {
        if (FAnchors & akLeft)
            bounds.Width = clientWidth - bounds.Left - FRightDistance;
        else
            bounds.Left = clientWidth - bounds.Width - FRightDistance;
    }
    if (FAnchors & akBottom) {
        if (FAnchors & akTop)
            bounds.Height = clientHeight - bounds.Top - FBottomDistance;
        else
            bounds.Top = clientHeight - bounds.Height - FBottomDistance;
    }
    // At a client width of 15 the stretched control would get 15 - 10 - 10 = -5, so it is placed
    // with 0.
    bounds.Width = std::max(bounds.Width, 0);
    bounds.Height = std::max(bounds.Height, 0);
    Place(bounds);
}

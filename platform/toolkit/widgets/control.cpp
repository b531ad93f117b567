#include "platform/toolkit/widgets/control.h"

#include "platform/toolkit/widgets/form.h"

#include <QWidget>

#include <algorithm>

TControl::TControl(TComponent* AOwner, QWidget* widget, bool tabStop)
    : TComponent(AOwner), FWidget(widget), FTabStop(tabStop) {}

TControl::~TControl() {
    if (FParent) FParent->RemoveControl(this);
    delete FWidget;
}

void TControl::SetParent(TForm* parent) {
    if (parent == FParent) return;
    if (FParent) FParent->RemoveControl(this);
    FParent = parent;
    FWidget->setParent(parent ? parent->Widget() : nullptr);
    if (!FParent) return;
    // A widget that changes parent is hidden by Qt; the control's own setting decides.
    FWidget->setVisible(FVisible);
    FParent->InsertControl(this);
    RememberEdgeDistances();
}

int TControl::Left() const {
    return FWidget->x();
}
int TControl::Top() const {
    return FWidget->y();
}
int TControl::Width() const {
    return FWidget->width();
}
int TControl::Height() const {
    return FWidget->height();
}

void TControl::SetBounds(int left, int top, int width, int height) {
    FWidget->setGeometry(left, top, width, height);
    RememberEdgeDistances();
}

void TControl::SetVisible(bool visible) {
    FVisible = visible;
    if (FParent) FWidget->setVisible(visible);
}

bool TControl::Enabled() const {
    return FWidget->isEnabled();
}
void TControl::SetEnabled(bool enabled) {
    FWidget->setEnabled(enabled);
}

void TControl::SetAnchors(TAnchors anchors) {
    FAnchors = anchors;
    RememberEdgeDistances();
}

void TControl::SetTabOrder(int tabOrder) {
    FTabOrder = tabOrder;
    if (FParent) FParent->UpdateTabOrder();
}

void TControl::RememberEdgeDistances() {
    if (!FParent) return;
    FRightDistance = FParent->ClientWidth() - (Left() + Width());
    FBottomDistance = FParent->ClientHeight() - (Top() + Height());
}

void TControl::ParentResized(int clientWidth, int clientHeight) {
    int left = Left();
    int top = Top();
    int width = Width();
    int height = Height();
    if (FAnchors & akRight) {
        if (FAnchors & akLeft)
            width = clientWidth - left - FRightDistance;
        else
            left = clientWidth - width - FRightDistance;
    }
    if (FAnchors & akBottom) {
        if (FAnchors & akTop)
            height = clientHeight - top - FBottomDistance;
        else
            top = clientHeight - height - FBottomDistance;
    }
    FWidget->setGeometry(left, top, std::max(width, 0), std::max(height, 0));
}

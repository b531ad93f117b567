/*
 * Ties a control to a child window and keeps its bounds in unscaled units. Place converts them
 * with the parent form's scale and moves the window. Changes to bounds, anchors or parent record
 * the distances to the form's right and bottom edges, from which ParentResized later computes new
 * bounds.
 */
#include "platform/toolkit/widgets/control.h"

#include "platform/toolkit/widgets/form.h"
#include "platform/toolkit/widgets/win32/window_support.h"

// A WS_CHILD window cannot be created without a parent, so the parking window holds it until
// SetParent names a form, and again when the parent is cleared.
TControl::TControl(TComponent* AOwner, const char* windowClass, DWORD style, DWORD extendedStyle,
                   bool tabStop)
    : TComponent(AOwner),
      FHandle(CreateWindowExA(
          extendedStyle, windowClass, "",
          WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | (tabStop ? WS_TABSTOP : 0) | style, 0, 0, 0, 0,
          win32::ParkingWindow(), nullptr, win32::Instance(), nullptr)),
      FTabStop(tabStop) {
    SetWindowLongPtrA(FHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TControl::~TControl() {
    // The form drops its pointer to this control before the window goes.
    if (FParent) FParent->RemoveControl(this);
    DestroyWindow(FHandle);
}

void TControl::SetParent(TForm* parent) {
    if (parent == FParent) return;
    if (FParent) FParent->RemoveControl(this);
    FParent = parent;
    ::SetParent(FHandle, parent ? parent->Handle() : win32::ParkingWindow());
    if (FParent) {
        FParent->InsertControl(this);
        ApplyFont(FParent->FontHandle());
    }
    // The new parent may scale differently, so the window is placed again. The edge distances are
    // taken here too, as SetBounds could not record them without a parent.
    Place();
    RememberEdgeDistances();
}

void TControl::SetBounds(int left, int top, int width, int height) {
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    Place();
    RememberEdgeDistances();
}

void TControl::Place() {
    auto scaled = [this](int value) { return FParent ? FParent->Scaled(value) : value; };
    // SWP_NOZORDER keeps the stacking order and makes the null insert-after argument irrelevant.
    SetWindowPos(FHandle, nullptr, scaled(FLeft), scaled(FTop), scaled(FWidth), scaled(FHeight),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void TControl::SetVisible(bool visible) {
    FVisible = visible;
    ShowWindow(FHandle, visible ? SW_SHOWNA : SW_HIDE);
}

void TControl::SetEnabled(bool enabled) {
    FEnabled = enabled;
    EnableWindow(FHandle, enabled);
}

void TControl::SetAnchors(TAnchors anchors) {
    FAnchors = anchors;
    RememberEdgeDistances();
}

void TControl::SetTabOrder(int tabOrder) {
    FTabOrder = tabOrder;
    if (FParent) FParent->UpdateTabOrder();
}

void TControl::ApplyFont(HFONT font) {
    SendMessageA(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void TControl::RememberEdgeDistances() {
    if (!FParent) return;
    FRightDistance = FParent->ClientWidth() - (FLeft + FWidth);
    FBottomDistance = FParent->ClientHeight() - (FTop + FHeight);
}

// An opposite pair of anchors stretches the control, a right or bottom anchor alone moves it. With
// left 10 and width 100 in a client width of 400, the right distance is 290; at 500, both anchors
// give width 200, akRight alone gives left 110.
void TControl::ParentResized(int clientWidth, int clientHeight) {
    int left = FLeft;
    int top = FTop;
    int width = FWidth;
    int height = FHeight;
    if (FAnchors & akRight) {
        if (FAnchors & akLeft)
            width = clientWidth - FRightDistance - left;
        else
            left = clientWidth - FRightDistance - width;
    }
    if (FAnchors & akBottom) {
        if (FAnchors & akTop)
            height = clientHeight - FBottomDistance - top;
        else
            top = clientHeight - FBottomDistance - height;
    }
    FLeft = left;
    FTop = top;
    // A negative size is cut to 0, but the edge distances stay as recorded: the control above
    // shrinks to 0 at a client width of 250 and is 100 wide again at 400.
    FWidth = width < 0 ? 0 : width;
    FHeight = height < 0 ? 0 : height;
    Place();
}

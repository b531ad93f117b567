// A control: a component that owns one Qt widget, placed on its parent form in pixels of the
// form's client area, and that may keep its distance to the client area's edges (anchors).
#pragma once

#include "platform/toolkit/core/component.h"

#include <cstdint>
#include <vector>

class QWidget;
class TForm;

enum TAnchorKind : std::uint8_t { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = std::uint8_t;

class TControl : public TComponent {
public:
    ~TControl() override;

    TForm* Parent() const { return FParent; }
    void SetParent(TForm* parent);

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetBounds(int left, int top, int width, int height);

    // The control's own setting; whether it is seen also depends on its form.
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible);
    bool Enabled() const;
    void SetEnabled(bool enabled);

    // akLeft | akTop by default: the control keeps its place as the form grows.
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors anchors);

    // Position in the form's keyboard focus order; only for controls that take the focus.
    int TabOrder() const { return FTabOrder; }
    void SetTabOrder(int tabOrder);
    bool TabStop() const { return FTabStop; }

    QWidget* Widget() const { return FWidget; }
    // The widgets that take the focus, in their own tab order.
    virtual std::vector<QWidget*> FocusWidgets() const { return {FWidget}; }

    // Called by the parent form after its client area changed size.
    void ParentResized(int clientWidth, int clientHeight);

protected:
    // Takes ownership of widget.
    TControl(TComponent* AOwner, QWidget* widget, bool tabStop);

private:
    void RememberEdgeDistances();

    QWidget* FWidget;
    TForm* FParent = nullptr;
    bool FVisible = true;
    bool FTabStop;
    int FTabOrder = 0;
    TAnchors FAnchors = akLeft | akTop;
    int FRightDistance = 0;
    int FBottomDistance = 0;
};

// A control: a component placed on its parent form in layout pixels (96 per inch) of the form's
// client area, that may keep its distance to the client area's edges (anchors). It keeps every
// setting itself; its native part, made by the backend, only shows it.
#pragma once

#include "platform/toolkit/core/component.h"

#include <cstdint>
#include <memory>

class TForm;
class TNativeControl;

enum TAnchorKind : std::uint8_t { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = std::uint8_t;

// Virtual key codes, as the keyboard reports them, and the modifiers held with them.
using TKey = std::uint16_t;
constexpr TKey vkTab = 0x09;
constexpr TKey vkReturn = 0x0D;
constexpr TKey vkLeft = 0x25;
constexpr TKey vkUp = 0x26;
constexpr TKey vkRight = 0x27;
constexpr TKey vkDown = 0x28;
constexpr TKey vkA = 0x41;
enum TShiftKind : std::uint8_t { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using TShiftState = std::uint8_t;

struct TBounds {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const TBounds&) const = default;
};

class TControl : public TComponent {
public:
    ~TControl() override;

    TForm* Parent() const { return FParent; }
    void SetParent(TForm* parent);

    int Left() const { return FBounds.Left; }
    int Top() const { return FBounds.Top; }
    int Width() const { return FBounds.Width; }
    int Height() const { return FBounds.Height; }
    TBounds Bounds() const { return FBounds; }
    void SetBounds(int left, int top, int width, int height);

    // The control's own setting; whether it is seen also depends on its form.
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible);
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool enabled);

    // akLeft | akTop by default: the control keeps its place as the form grows.
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors anchors);

    // Position in the form's keyboard focus order; only for controls that take the focus.
    int TabOrder() const { return FTabOrder; }
    void SetTabOrder(int tabOrder);
    bool TabStop() const { return FTabStop; }
    // A tab stop that is shown and enabled.
    bool CanFocus() const;
    virtual void SetFocus();
    bool Focused() const;

    // Selects the whole text of a control that has one; false for others.
    virtual bool SelectAll() { return false; }
    // A key pressed while the control has the focus; true when the control used it.
    virtual bool KeyDown(TKey, TShiftState) { return false; }

    // Called by the parent form after its client area changed size.
    void ParentResized(int clientWidth, int clientHeight);
    // Called by the parent form after its font changed.
    virtual void FontChanged();

    TNativeControl& Native() const { return *FNative; }

protected:
    TControl(TComponent* AOwner, std::unique_ptr<TNativeControl> native, bool tabStop);

private:
    void RememberEdgeDistances();
    void Place(const TBounds& bounds);

    std::unique_ptr<TNativeControl> FNative;
    TForm* FParent = nullptr;
    TBounds FBounds;
    bool FVisible = true;
    bool FEnabled = true;
    bool FTabStop;
    int FTabOrder = 0;
    TAnchors FAnchors = akLeft | akTop;
    int FRightDistance = 0;
    int FBottomDistance = 0;
};

// A control on the Win32 controls: a component that owns one child window, placed on its parent
// form in pixels of the form's client area at 96 dots per inch (scaled to the form's DPI), and
// that may keep its distance to the client area's edges (anchors).
#pragma once

#include "platform/toolkit/core/component.h"

#include <windows.h>

#include <cstdint>

class TForm;

enum TAnchorKind : std::uint8_t { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = std::uint8_t;

class TControl : public TComponent {
public:
    ~TControl() override;

    TForm* Parent() const { return FParent; }
    void SetParent(TForm* parent);

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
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

    HWND Handle() const { return FHandle; }

    // Called by the parent form after its client area changed size (in 96-DPI pixels).
    void ParentResized(int clientWidth, int clientHeight);
    // The form's window reports a notification (WM_COMMAND) from this control's window.
    virtual void Notify(WORD) {}
    virtual void ApplyFont(HFONT font);
    // Puts the window where the bounds say, at the parent's DPI.
    virtual void Place();

protected:
    TControl(TComponent* AOwner, const char* windowClass, DWORD style, DWORD extendedStyle,
             bool tabStop);

private:
    void RememberEdgeDistances();

    HWND FHandle;
    TForm* FParent = nullptr;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
    bool FVisible = true;
    bool FEnabled = true;
    bool FTabStop;
    int FTabOrder = 0;
    TAnchors FAnchors = akLeft | akTop;
    int FRightDistance = 0;
    int FBottomDistance = 0;
};

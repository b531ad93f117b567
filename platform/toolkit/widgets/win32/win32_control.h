// The part every Win32 control shares: one child window, placed in its form at the form's scale.
#pragma once

#include "platform/toolkit/widgets/backend.h"
#include "platform/toolkit/widgets/win32/native.h"
#include "platform/toolkit/widgets/win32/win32_form.h"
#include "platform/toolkit/widgets/win32/window_support.h"

template <typename TInterface> class TWin32Control : public TInterface, public TWin32Window {
public:
    TWin32Control(const char* windowClass, DWORD style, DWORD extendedStyle)
        : FHandle(win32::CreateChild(windowClass, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style,
                                     extendedStyle)) {
        SetWindowLongPtrA(FHandle, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(static_cast<TWin32Window*>(this)));
        SendKeysToForm(FHandle);
    }
    ~TWin32Control() override { DestroyWindow(FHandle); }

    HWND Handle() const override { return FHandle; }

    void SetParent(TNativeForm* form) override {
        // The cast is unchecked, so the form must be a TWin32Form. A null form sends the window
        // back to the parking window.
        FForm = static_cast<TWin32Form*>(form);
        ::SetParent(FHandle, FForm ? FForm->Handle() : win32::ParkingWindow());
    }
    void Place(const TBounds& bounds) override {
        FBounds = bounds;
        SetWindowPos(FHandle, nullptr, Scaled(bounds.Left), Scaled(bounds.Top),
                     Scaled(bounds.Width), Scaled(bounds.Height), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void SetVisible(bool visible) override { ShowWindow(FHandle, visible ? SW_SHOWNA : SW_HIDE); }
    void SetEnabled(bool enabled) override { EnableWindow(FHandle, enabled); }
    void SetFocus() override { ::SetFocus(FHandle); }
    bool Focused() const override {
        HWND focus = GetFocus();
        // Focus on a child window counts too, such as a button inside a radio group's box.
        return focus != nullptr && (focus == FHandle || IsChild(FHandle, focus));
    }
    // The font and the scale come from the form.
    void FontChanged() override {
        if (FForm) SendMessageA(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), TRUE);
        // This is a virtual call, so a derived class that overrides Place lays out its inner
        // windows again here.
        Place(FBounds);
    }

protected:
    int Scaled(int value) const { return FForm ? FForm->Scaled(value) : value; }
    int Unscaled(int value) const { return FForm ? FForm->Unscaled(value) : value; }
    HFONT Font() const { return FForm ? FForm->FontHandle() : nullptr; }
    const TBounds& Bounds() const { return FBounds; }

private:
    HWND FHandle;
    TWin32Form* FForm = nullptr;
    TBounds FBounds;
};

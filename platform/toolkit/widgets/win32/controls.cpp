// The button, the single-line edit and the label on Win32.
#include "platform/toolkit/widgets/button.h"
#include "platform/toolkit/widgets/edit.h"
#include "platform/toolkit/widgets/label.h"
#include "platform/toolkit/widgets/win32/win32_control.h"

namespace {
// The window holds the text, so both methods go to it directly. The this-> is needed because
// Handle() comes from a base that depends on the template parameter.
template <typename TInterface> class TWin32TextControl : public TWin32Control<TInterface> {
public:
    using TWin32Control<TInterface>::TWin32Control;
    std::string Text() const override { return win32::WindowText(this->Handle()); }
    void SetText(const std::string& text) override { SetWindowTextA(this->Handle(), text.c_str()); }
};

class TWin32Button : public TWin32TextControl<TNativeTextControl> {
public:
    explicit TWin32Button(TButton& button)
        : TWin32TextControl("BUTTON", BS_PUSHBUTTON, 0), FButton(button) {}
    // Other notification codes are ignored; BN_CLICKED alone becomes TButton::Click().
    void Command(WORD code) override {
        if (code == BN_CLICKED) FButton.Click();
    }

private:
    // Held by reference, so the TButton has to outlive this object.
    TButton& FButton;
};

class TWin32Edit : public TWin32TextControl<TNativeEdit> {
public:
    explicit TWin32Edit(TEdit& edit)
        : TWin32TextControl("EDIT", ES_AUTOHSCROLL | ES_LEFT, WS_EX_CLIENTEDGE), FEdit(edit) {}
    void SelectAll() override { SendMessageA(Handle(), EM_SETSEL, 0, -1); }
    // The focus has moved by then; leaving for another window is no leaving.
    void Command(WORD code) override {
        if (code != EN_KILLFOCUS) return;
        HWND focus = GetFocus();
        if (focus != nullptr && focus != Handle() && IsChild(GetParent(Handle()), focus))
            FEdit.Exited();
    }

private:
    TEdit& FEdit;
};

// No prefix character: a caption shows every '&' it holds.
class TWin32Label : public TWin32TextControl<TNativeLabel> {
public:
    TWin32Label() : TWin32TextControl("STATIC", SS_LEFT | SS_NOPREFIX, 0) {}
    TSize TextSize() const override {
        const std::string text = Text();
        HDC dc = GetDC(Handle());
        // A context from GetDC starts with the system's default font, not the control's, so the
        // control's font is selected for measuring; without one the default stays.
        HGDIOBJ old = Font() ? SelectObject(dc, Font()) : nullptr;
        // Zeroed, so that a failed measurement yields an empty size.
        SIZE size{};
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
        // The old font goes back before the context is released, leaving the control's font
        // selected nowhere.
        if (old) SelectObject(dc, old);
        ReleaseDC(Handle(), dc);
        // Windows measures in pixels; callers get the unscaled units that layout works in.
        return {Unscaled(size.cx), Unscaled(size.cy)};
    }
};
} // namespace

std::unique_ptr<TNativeTextControl> CreateNativeButton(TButton& button) {
    return std::make_unique<TWin32Button>(button);
}
std::unique_ptr<TNativeEdit> CreateNativeEdit(TEdit& edit) {
    return std::make_unique<TWin32Edit>(edit);
}
std::unique_ptr<TNativeLabel> CreateNativeLabel(TLabel&) {
    return std::make_unique<TWin32Label>();
}

// The cast to a reference throws std::bad_cast when the native part is no TWin32Window.
HWND NativeHandle(const TControl& control) {
    return dynamic_cast<const TWin32Window&>(control.Native()).Handle();
}

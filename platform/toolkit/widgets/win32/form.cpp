#include "platform/toolkit/widgets/form.h"

#include "platform/toolkit/widgets/control.h"
#include "platform/toolkit/widgets/win32/window_support.h"

#include <shellapi.h>

#include <algorithm>

namespace {
constexpr DWORD FormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD FormExtendedStyle = WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES;
constexpr char FormClass[] = "QuorpelForm";

// The dialog font of the system (the message font of the non-client metrics) at a height.
HFONT CreateDialogFont(int height, int dpi) {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    LOGFONTA font{};
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        font = metrics.lfMessageFont;
    font.lfHeight = MulDiv(height, dpi, 96);
    font.lfWidth = 0;
    return CreateFontIndirectA(&font);
}
} // namespace

TForm::TForm(TComponent* AOwner) : TComponent(AOwner) {
    win32::RegisterWindowClass(FormClass, WindowProc, GetSysColorBrush(COLOR_BTNFACE));
    FHandle = CreateWindowExA(FormExtendedStyle, FormClass, "", FormStyle, CW_USEDEFAULT,
                              CW_USEDEFAULT, 400, 300, nullptr, nullptr, win32::Instance(), this);
    SetFont(FFont);
}

TForm::~TForm() {
    // Owned components first: the controls leave while the window still stands.
    while (ComponentCount() > 0)
        delete Components(ComponentCount() - 1);
    FOnWindowClosed = nullptr;
    if (IsWindow(FHandle)) DestroyWindow(FHandle);
    if (FFontHandle) DeleteObject(FFontHandle);
}

LRESULT CALLBACK TForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (form == nullptr || form->FHandle != window)
        return DefWindowProcA(window, message, wParam, lParam);
    return form->HandleMessage(message, wParam, lParam);
}

LRESULT TForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND: {
        auto from = reinterpret_cast<HWND>(lParam);
        for (TControl* control : FControls)
            if (control->Handle() == from) control->Notify(HIWORD(wParam));
        return 0;
    }
    case WM_SIZE:
        Resized();
        return 0;
    case WM_DROPFILES:
        FileDropped(reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_DPICHANGED: {
        auto* suggested = reinterpret_cast<RECT*>(lParam);
        SetFont(FFont);
        SetWindowPos(FHandle, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_DESTROY:
        WindowClosed();
        return 0;
    default:
        return DefWindowProcA(FHandle, message, wParam, lParam);
    }
}

int TForm::Scaled(int value) const {
    return MulDiv(value, win32::DpiOf(FHandle), 96);
}

int TForm::Unscaled(int value) const {
    return MulDiv(value, 96, win32::DpiOf(FHandle));
}

std::string TForm::Caption() const {
    return win32::WindowText(FHandle);
}

void TForm::SetCaption(const std::string& caption) {
    SetWindowTextA(FHandle, caption.c_str());
}

int TForm::Left() const {
    RECT r{};
    GetWindowRect(FHandle, &r);
    return r.left;
}

int TForm::Top() const {
    RECT r{};
    GetWindowRect(FHandle, &r);
    return r.top;
}

void TForm::SetLeft(int left) {
    SetWindowPos(FHandle, nullptr, left, Top(), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetTop(int top) {
    SetWindowPos(FHandle, nullptr, Left(), top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int TForm::Width() const {
    RECT r{};
    GetWindowRect(FHandle, &r);
    return r.right - r.left;
}

int TForm::Height() const {
    RECT r{};
    GetWindowRect(FHandle, &r);
    return r.bottom - r.top;
}

int TForm::ClientWidth() const {
    RECT r{};
    GetClientRect(FHandle, &r);
    return Unscaled(r.right);
}

int TForm::ClientHeight() const {
    RECT r{};
    GetClientRect(FHandle, &r);
    return Unscaled(r.bottom);
}

void TForm::SetClientWidth(int width) {
    FClientWidth = width;
    ResizeToClient();
}

void TForm::SetClientHeight(int height) {
    FClientHeight = height;
    ResizeToClient();
}

void TForm::ResizeToClient() {
    RECT r{0, 0, Scaled(FClientWidth), Scaled(FClientHeight)};
    AdjustWindowRectExForDpi(&r, FormStyle, FALSE, FormExtendedStyle,
                             static_cast<UINT>(win32::DpiOf(FHandle)));
    SetWindowPos(FHandle, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetFont(const TFont& font) {
    FFont = font;
    HFONT old = FFontHandle;
    FFontHandle = CreateDialogFont(font.Height, win32::DpiOf(FHandle));
    for (TControl* control : FControls) {
        control->ApplyFont(FFontHandle);
        control->Place();
    }
    if (old) DeleteObject(old);
}

void TForm::Show() {
    ShowWindow(FHandle, SW_SHOWNORMAL);
    UpdateWindow(FHandle);
}

void TForm::Close() {
    PostMessageA(FHandle, WM_CLOSE, 0, 0);
}

void TForm::InsertControl(TControl* control) {
    FControls.push_back(control);
    UpdateTabOrder();
}

void TForm::RemoveControl(TControl* control) {
    std::erase(FControls, control);
}

// Windows moves the focus in the order of the child windows; controls without a tab stop (the
// label) lie beneath all others, so that a control over them hides them.
void TForm::UpdateTabOrder() {
    std::vector<TControl*> ordered;
    for (TControl* control : FControls)
        if (control->TabStop()) ordered.push_back(control);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
    HWND after = HWND_TOP;
    for (TControl* control : ordered) {
        SetWindowPos(control->Handle(), after, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = control->Handle();
    }
    for (TControl* control : FControls)
        if (!control->TabStop())
            SetWindowPos(control->Handle(), HWND_BOTTOM, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TForm::Resized() {
    const int width = ClientWidth();
    const int height = ClientHeight();
    for (TControl* control : FControls)
        control->ParentResized(width, height);
}

void TForm::WindowClosed() {
    if (FOnWindowClosed) FOnWindowClosed();
}

void TForm::FileDropped(HDROP drop) {
    std::string name;
    if (DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0) == 1) {
        name.resize(DragQueryFileA(drop, 0, nullptr, 0) + 1);
        name.resize(DragQueryFileA(drop, 0, name.data(), static_cast<UINT>(name.size())));
    }
    DragFinish(drop);
    if (!name.empty() && OnDropFile) OnDropFile(this, name);
}

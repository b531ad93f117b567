// The form's window on Win32.
#include "platform/toolkit/widgets/win32/win32_form.h"

#include "platform/toolkit/widgets/win32/native.h"
#include "platform/toolkit/widgets/win32/window_support.h"

#include <shellapi.h>

#include <algorithm>
#include <cstring>

namespace {
// Used both to create the window and to work out its frame in SetClientSize; the two uses must
// agree, or the client area comes out the wrong size.
constexpr DWORD FormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD FormExtendedStyle = WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES;
constexpr char FormClass[] = "QuorpelForm";
// Window property under which SendKeysToForm leaves a window's previous procedure for KeyProc to
// call.
constexpr char OriginalProcProperty[] = "QuorpelOriginalProc";

// The dialog font of the system (the message font of the non-client metrics) at a height.
HFONT CreateDialogFont(int height, int dpi) {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    LOGFONTA font{};
    // If the query fails, the zeroed font description stands, and Windows picks a default face at
    // the wanted height.
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        font = metrics.lfMessageFont;
    // Replaces the height the system reported: -11 at 192 DPI becomes -22. The zero width below
    // lets Windows choose the width that suits this height.
    font.lfHeight = MulDiv(height, dpi, 96);
    font.lfWidth = 0;
    return CreateFontIndirectA(&font);
}

TShiftState ShiftState() {
    TShiftState shift = 0;
    // The high bit means the key is down. GetKeyState answers as of the message being handled, so
    // the shift state belongs to the same moment as the key.
    if (GetKeyState(VK_SHIFT) & 0x8000) shift |= ssShift;
    if (GetKeyState(VK_CONTROL) & 0x8000) shift |= ssCtrl;
    if (GetKeyState(VK_MENU) & 0x8000) shift |= ssAlt;
    return shift;
}

LRESULT CALLBACK KeyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto original = reinterpret_cast<WNDPROC>(GetPropA(window, OriginalProcProperty));
    if (message == WM_KEYDOWN) {
        TWin32Form* form = FormOf(window);
        if (form != nullptr && form->Form().KeyDown(static_cast<TKey>(wParam), ShiftState())) {
            // The character the key made on its way here is used up with it.
            MSG character;
            while (PeekMessageW(&character, window, WM_CHAR, WM_DEADCHAR, PM_REMOVE)) {
            }
            return 0;
        }
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        RemovePropA(window, OriginalProcProperty);
    }
    return CallWindowProcW(original, window, message, wParam, lParam);
}
} // namespace

// Finds the form around any window inside it. GA_ROOT follows parents, not owners, so a dialog
// owned by a form is its own root and gives null.
TWin32Form* FormOf(HWND window) {
    HWND root = GetAncestor(window, GA_ROOT);
    // One character more than the class name and its terminator need. A longer name such as
    // "QuorpelForm2" would otherwise be cut to "QuorpelForm" and match.
    char className[sizeof FormClass + 1] = {};
    if (root == nullptr || GetClassNameA(root, className, sizeof className) == 0 ||
        std::strcmp(className, FormClass) != 0)
        return nullptr;
    return reinterpret_cast<TWin32Form*>(GetWindowLongPtrA(root, GWLP_USERDATA));
}

void SendKeysToForm(HWND window) {
    // Set as Unicode: a procedure set through the ANSI call makes the window an ANSI one.
    const LONG_PTR original =
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(KeyProc));
    SetPropA(window, OriginalProcProperty, reinterpret_cast<HANDLE>(original));
}

TWin32Form::TWin32Form(TForm& form) : FForm(form) {
    win32::RegisterWindowClass(FormClass, WindowProc, GetSysColorBrush(COLOR_BTNFACE));
    // Passing this as the creation parameter lets WindowProc attach the object to the window at
    // WM_NCCREATE.
    FHandle = CreateWindowExA(FormExtendedStyle, FormClass, "", FormStyle, CW_USEDEFAULT,
                              CW_USEDEFAULT, 400, 300, nullptr, nullptr, win32::Instance(), this);
    // Creating the window already sends messages, before FHandle is assigned; WindowProc leaves
    // them to the default handling until this is set.
    FReady = true;
}

TWin32Form::~TWin32Form() {
    // Cleared first, so that the WM_DESTROY sent by DestroyWindow does not call Closed on a form
    // that is being freed. The fonts go last, once no child window can be drawing with them.
    FReady = false;
    if (IsWindow(FHandle)) DestroyWindow(FHandle);
    if (FFontHandle) DeleteObject(FFontHandle);
    if (FRetiredFont) DeleteObject(FRetiredFont);
}

LRESULT CALLBACK TWin32Form::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* form = reinterpret_cast<TWin32Form*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // The pointer is still null for messages that come before WM_NCCREATE, such as
    // WM_GETMINMAXINFO.
    if (form == nullptr || !form->FReady) return DefWindowProcA(window, message, wParam, lParam);
    return form->HandleMessage(message, wParam, lParam);
}

LRESULT TWin32Form::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND: {
        auto from = reinterpret_cast<HWND>(lParam);
        if (from != nullptr && GetParent(from) == FHandle)
            if (auto* control =
                    reinterpret_cast<TWin32Window*>(GetWindowLongPtrA(from, GWLP_USERDATA)))
                control->Command(HIWORD(wParam));
        return 0;
    }
    case WM_SIZE:
        FForm.Resized();
        return 0;
    case WM_ACTIVATE:
        // The focus leaves with the window and comes back to where it was.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus != nullptr && IsChild(FHandle, focus)) FLastFocus = focus;
            return 0;
        }
        if (FLastFocus != nullptr && IsWindow(FLastFocus) && IsChild(FHandle, FLastFocus)) {
            ::SetFocus(FLastFocus);
            return 0;
        }
        return DefWindowProcA(FHandle, message, wParam, lParam);
    case WM_DROPFILES: {
        auto drop = reinterpret_cast<HDROP>(wParam);
        std::vector<std::string> names(DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0));
        for (UINT i = 0; i < names.size(); ++i) {
            names[i].resize(DragQueryFileA(drop, i, nullptr, 0) + 1);
            names[i].resize(
                DragQueryFileA(drop, i, names[i].data(), static_cast<UINT>(names[i].size())));
        }
        DragFinish(drop);
        FForm.DropFiles(names);
        return 0;
    }
    case WM_GETMINMAXINFO: {
        const SIZE least = FrameSizeFor(FMinClientWidth, FMinClientHeight);
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        limits->ptMinTrackSize.x = std::max(limits->ptMinTrackSize.x, least.cx);
        limits->ptMinTrackSize.y = std::max(limits->ptMinTrackSize.y, least.cy);
        return 0;
    }
    case WM_DPICHANGED: {
        auto* suggested = reinterpret_cast<RECT*>(lParam);
        FForm.SetFont(FForm.Font());
        SetWindowPos(FHandle, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_DESTROY:
        FForm.Closed();
        return 0;
    default:
        return DefWindowProcA(FHandle, message, wParam, lParam);
    }
}

int TWin32Form::Scaled(int value) const {
    return MulDiv(value, win32::DpiOf(FHandle), 96);
}

// Rounds up, where Scaled rounds to the nearest: 101 pixels at 144 DPI are 67.33 layout pixels and
// give 68.
int TWin32Form::Unscaled(int value) const {
    const int dpi = win32::DpiOf(FHandle);
    return (value * 96 + dpi - 1) / dpi;
}

std::string TWin32Form::Caption() const {
    return win32::WindowText(FHandle);
}

void TWin32Form::SetCaption(const std::string& caption) {
    SetWindowTextA(FHandle, caption.c_str());
}

// In screen pixels with no DPI scaling, unlike ClientSize, which converts to 96 DPI.
TBounds TWin32Form::Frame() const {
    RECT r{};
    GetWindowRect(FHandle, &r);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void TWin32Form::MoveTo(int left, int top) {
    SetWindowPos(FHandle, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

TSize TWin32Form::ClientSize() const {
    RECT r{};
    GetClientRect(FHandle, &r);
    return {MulDiv(r.right, 96, win32::DpiOf(FHandle)),
            MulDiv(r.bottom, 96, win32::DpiOf(FHandle))};
}

SIZE TWin32Form::FrameSizeFor(int clientWidth, int clientHeight) const {
    RECT r{0, 0, Scaled(clientWidth), Scaled(clientHeight)};
    AdjustWindowRectExForDpi(&r, FormStyle, FALSE, FormExtendedStyle,
                             static_cast<UINT>(win32::DpiOf(FHandle)));
    return {r.right - r.left, r.bottom - r.top};
}

void TWin32Form::SetClientSize(int width, int height) {
    const SIZE frame = FrameSizeFor(width, height);
    SetWindowPos(FHandle, nullptr, 0, 0, frame.cx, frame.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Kept for WM_GETMINMAXINFO, which the system asks before every resizing.
void TWin32Form::SetMinClientSize(int width, int height) {
    FMinClientWidth = width;
    FMinClientHeight = height;
}

void TWin32Form::SetFont(const TFont& font) {
    // The controls take the new font after this; until the next change they may hold the old.
    if (FRetiredFont) DeleteObject(FRetiredFont);
    // Just one old font is kept. After fonts A and B, setting C deletes A and retires B, so the
    // controls must have moved on to B by then.
    FRetiredFont = FFontHandle;
    FFontHandle = CreateDialogFont(font.Height, win32::DpiOf(FHandle));
}

void TWin32Form::Show() {
    ShowWindow(FHandle, SW_SHOWNORMAL);
    UpdateWindow(FHandle);
}

void TWin32Form::Close() {
    // Posted, not sent: the caller returns before the window is destroyed, so a handler running
    // inside the form can call this.
    PostMessageA(FHandle, WM_CLOSE, 0, 0);
}

void TWin32Form::Stack(const std::vector<TControl*>& bottomToTop) {
    // Each control is raised above all the earlier ones, so the last in the list ends on top.
    for (const TControl* control : bottomToTop)
        SetWindowPos(NativeHandle(*control), HWND_TOP, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TWin32Form::SetProgress(TFormProgress state, int percent) {
    if (state == FProgressState && percent == FProgressPercent) return;
    FProgressState = state;
    FProgressPercent = percent;
    FProgress.Show(FHandle, state, percent);
}

bool TWin32Form::InFront() const {
    return GetForegroundWindow() == FHandle;
}

// The taskbar button flashes until the window comes to the front.
void TWin32Form::RequestAttention() {
    ++FAttentionRequests;
    FLASHWINFO flash{};
    flash.cbSize = sizeof flash;
    flash.hwnd = FHandle;
    flash.dwFlags = FLASHW_ALL | FLASHW_TIMERNOFG;
    FlashWindowEx(&flash);
}

std::unique_ptr<TNativeForm> CreateNativeForm(TForm& form) {
    return std::make_unique<TWin32Form>(form);
}

HWND NativeWindow(const TForm& form) {
    // The cast holds because CreateNativeForm makes nothing but TWin32Form objects.
    return static_cast<const TWin32Form&>(form.Native()).Handle();
}

int NativeScaled(const TForm& form, int value) {
    return static_cast<const TWin32Form&>(form.Native()).Scaled(value);
}

int NativeUnscaled(const TForm& form, int value) {
    return static_cast<const TWin32Form&>(form.Native()).Unscaled(value);
}

int AttentionRequests(const TForm& form) {
    return static_cast<const TWin32Form&>(form.Native()).AttentionRequests();
}

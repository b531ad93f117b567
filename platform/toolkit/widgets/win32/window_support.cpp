#include "platform/toolkit/widgets/win32/window_support.h"

#include <cstring>

namespace win32 {

HINSTANCE Instance() {
    return GetModuleHandleA(nullptr);
}

void RegisterWindowClass(const char* name, WNDPROC procedure, HBRUSH background) {
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExA(Instance(), name, &existing)) return;
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = Instance();
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = name;
    RegisterClassExA(&windowClass);
}

namespace {
// Some controls (the edit) send their notifications to the parent they were made in: the parking
// window hands them on to where the control is now.
LRESULT CALLBACK ParkingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto from = reinterpret_cast<HWND>(lParam);
    // A control still parked here has this window as its parent; forwarding its message would send
    // it back to this procedure without end.
    if (message == WM_COMMAND && from != nullptr && GetParent(from) != window)
        return SendMessageA(GetParent(from), message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}
} // namespace

HWND ParkingWindow() {
    static HWND parking = [] {
        RegisterWindowClass("QuorpelParking", ParkingProc, nullptr);
        return CreateWindowExA(0, "QuorpelParking", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                               Instance(), nullptr);
    }();
    return parking;
}

HWND CreateChild(const char* windowClass, DWORD style, DWORD extendedStyle) {
    const std::wstring name(windowClass, windowClass + std::strlen(windowClass));
    return CreateWindowExW(extendedStyle, name.c_str(), L"", style, 0, 0, 0, 0, ParkingWindow(),
                           nullptr, Instance(), nullptr);
}

std::string WindowText(HWND window) {
    // The extra character is room for the terminator, which the returned count leaves out: "Open"
    // needs 5 characters and is cut back to 4. If nothing can be read, the result is empty.
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

int DpiOf(HWND window) {
    // GetDpiForWindow returns 0 for an invalid window, which also ends in the default of 96.
    UINT dpi = window != nullptr ? GetDpiForWindow(window) : 0;
    return dpi != 0 ? static_cast<int>(dpi) : 96;
}

} // namespace win32

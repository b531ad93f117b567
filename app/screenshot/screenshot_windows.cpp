#include "app/screenshot/screenshot.h"

#include "app/screenshot/screenshot_job.h"
#include "frontend/unit1.h"
#include "platform/toolkit/core/main_thread.h"
#include "platform/toolkit/widgets/application.h"
#include "platform/toolkit/widgets/win32/native.h"

#include <windows.h>

// GDI+ names min and max unqualified; this program defines NOMINMAX.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
} // namespace Gdiplus
#include <gdiplus.h>

#include <iostream>
#include <string>

namespace {

// Above the window, its title as a title bar shows it: a virtual display without a window
// manager draws none.
constexpr int TitleStripHeight = 24;

// The window's client area as the screen shows it (PrintWindow misses the child controls under
// Wine), under a strip with its title. Without a window manager nothing draws the frame, and its
// caption would come out black.
HBITMAP Capture(HWND window, const std::string& title) {
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    const RECT bounds{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height + TitleStripHeight);
    HGDIOBJ old = SelectObject(memory, bitmap);
    RECT strip{0, 0, width, TitleStripHeight};
    HBRUSH brush = CreateSolidBrush(RGB(0x1f, 0x3b, 0x5c));
    FillRect(memory, &strip, brush);
    DeleteObject(brush);
    SetBkMode(memory, TRANSPARENT);
    SetTextColor(memory, RGB(0xff, 0xff, 0xff));
    SelectObject(memory, GetStockObject(DEFAULT_GUI_FONT));
    strip.left += 8;
    DrawTextA(memory, title.c_str(), -1, &strip, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    BitBlt(memory, 0, TitleStripHeight, width, height, screen, bounds.left, bounds.top, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

bool SavePng(HBITMAP bitmap, const std::string& path) {
    // The PNG encoder of GDI+.
    const CLSID png = {
        0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return false;
    bool saved = false;
    {
        Gdiplus::Bitmap image(bitmap, nullptr);
        std::wstring name(static_cast<size_t>(path.size()) + 1, L'\0');
        name.resize(static_cast<size_t>(MultiByteToWideChar(
                        CP_UTF8, 0, path.c_str(), -1, name.data(), static_cast<int>(name.size()))) -
                    1);
        saved = image.Save(name.c_str(), &png, nullptr) == Gdiplus::Ok;
    }
    Gdiplus::GdiplusShutdown(token);
    return saved;
}

} // namespace

void ArrangeScreenshot(TApplication& application, TForm1& form, const char* path) {
    const std::string file = path;
    // Runs once the message loop has started, so after the window is shown.
    TMainThread::Instance().Post([&application, &form, file] {
        RunScreenshotJob(form, [&application, &form, file] {
            RedrawWindow(NativeWindow(form), nullptr, nullptr,
                         RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            HBITMAP bitmap = Capture(NativeWindow(form), form.Caption());
            const bool saved = SavePng(bitmap, file);
            DeleteObject(bitmap);
            if (!saved) std::cerr << "Could not save the screenshot to " << file << std::endl;
            application.Terminate(saved ? 0 : 1);
        });
    });
}

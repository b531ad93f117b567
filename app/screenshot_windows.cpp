/*
 * Takes the picture with GDI and GDI+: the posted work runs the job, repaints the window, copies
 * its rectangle from the screen into a bitmap and encodes that as PNG. The bitmap passes from
 * Capture to SavePng and is deleted by the callback, whether or not saving worked.
 */
#include "app/screenshot.h"

#include "app/screenshot_job.h"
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

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

// The window as the screen shows it, frame included (PrintWindow misses the child controls
// under Wine).
HBITMAP Capture(HWND window) {
    // Screen coordinates: a window from x 100 to 740 gives a bitmap 640 wide, copied from x 100 of
    // the screen.
    RECT bounds{};
    GetWindowRect(window, &bounds);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    // Made to match the screen, not the memory DC: a new one holds a monochrome bitmap and would
    // yield another.
    HBITMAP bitmap =
        CreateCompatibleBitmap(screen, bounds.right - bounds.left, bounds.bottom - bounds.top);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top, screen,
           bounds.left, bounds.top, SRCCOPY);
    // GDI+ must not be given a bitmap that is still selected into a DC, so the old one goes back
    // first. The caller owns the result.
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
        // In a block of its own, so that image is destroyed before GdiplusShutdown.
        Gdiplus::Bitmap image(bitmap, nullptr);
        std::wstring name(path.begin(), path.end());
        saved = image.Save(name.c_str(), &png, nullptr) == Gdiplus::Ok;
    }
    Gdiplus::GdiplusShutdown(token);
    return saved;
}

} // namespace

void ArrangeScreenshot(TApplication& application, TForm1& form) {
    const char* path = std::getenv("QUORPEL_SCREENSHOT");
    if (path == nullptr || *path == '\0') return;
    const std::string file = path;
    // Runs once the message loop has started, so after the window is shown.
    TMainThread::Instance().Post([&application, &form, file] {
        RunScreenshotJob(form, [&application, &form, file] {
            RedrawWindow(NativeWindow(form), nullptr, nullptr,
                         RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            HBITMAP bitmap = Capture(NativeWindow(form));
            const bool saved = SavePng(bitmap, file);
            DeleteObject(bitmap);
            if (!saved) std::cerr << "Could not save the screenshot to " << file << std::endl;
            application.Terminate(saved ? 0 : 1);
        });
    });
}

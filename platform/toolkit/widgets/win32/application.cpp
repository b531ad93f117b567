// The application's message loop on Win32, its error box and its question box.
#include "platform/toolkit/widgets/application.h"

#include "platform/toolkit/widgets/backend.h"
#include "platform/toolkit/widgets/display.h"
#include "platform/toolkit/widgets/error_box.h"
#include "platform/toolkit/widgets/message_pump.h"
#include "platform/toolkit/widgets/win32/window_support.h"

#include <windows.h>

#include <algorithm>

namespace {
constexpr UINT WakeMessage = WM_APP + 1;
constexpr UINT_PTR TimerId = 1;

// Sharp text and controls at every scale: the program lays itself out per monitor.
void BecomeDpiAware() {
    if (!SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2))
        SetProcessDPIAware();
}

// A hidden message-only window takes the pump's wake-ups and timer; messages keep flowing in
// modal loops too (message boxes, the file dialog), so hand-overs never stall there.
class TWin32Application : public TNativeApplication {
public:
    TWin32Application() {
        BecomeDpiAware();
        win32::RegisterWindowClass("QuorpelMessages", WindowProc, nullptr);
        FWindow = CreateWindowExA(0, "QuorpelMessages", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  win32::Instance(), nullptr);
        SetWindowLongPtrA(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        HWND window = FWindow;
        FPump = std::make_unique<TMessagePump>(
            [window] { PostMessageA(window, WakeMessage, 0, 0); },
            [window](std::optional<std::chrono::milliseconds> wait) {
                if (!wait) {
                    KillTimer(window, TimerId);
                    return;
                }
                SetTimer(window, TimerId, static_cast<UINT>(std::max<long long>(wait->count(), 1)),
                         nullptr);
            });
    }
    ~TWin32Application() override {
        FPump.reset();
        DestroyWindow(FWindow);
    }

    void SetTitle(const std::string&) override {}

    void Run() override {
        FRunning = true;
        MSG message;
        // Unicode, so that a typed character is not narrowed to the keyboard's code page.
        while (FRunning && GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    void Quit() override {
        FRunning = false;
        PostMessageA(nullptr, WM_NULL, 0, 0);
    }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<TWin32Application*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (self != nullptr && self->FPump &&
            (message == WakeMessage || (message == WM_TIMER && wParam == TimerId))) {
            self->FPump->Pass();
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }

    HWND FWindow;
    std::unique_ptr<TMessagePump> FPump;
    bool FRunning = false;
};
} // namespace

std::unique_ptr<TNativeApplication> CreateNativeApplication(int&, char**) {
    return std::make_unique<TWin32Application>();
}

void ShowCriticalBox(const std::string& caption, const std::string& text) {
    MessageBoxA(GetActiveWindow(), text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
}

bool ShowQuestionBox(const std::string& caption, const std::string& text) {
    return MessageBoxA(GetActiveWindow(), text.c_str(), caption.c_str(),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

// Windows always has a desktop to show a window on.
bool DisplayAvailable() {
    return true;
}

#include "platform/toolkit/widgets/application.h"

#include "platform/toolkit/core/application_core.h"
#include "platform/toolkit/widgets/win32/message_window.h"

namespace {
// Sharp text and controls at every scale: the program lays itself out per monitor.
void BecomeDpiAware() {
    if (!SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2))
        SetProcessDPIAware();
}

void ShowCriticalBox(const std::string& caption, const std::string& text) {
    MessageBoxA(GetActiveWindow(), text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
}
} // namespace

TApplication::TApplication(int&, char**) {
    BecomeDpiAware();
    FPump = std::make_unique<TMessageWindow>();
    Application().SetOnErrorBox(ShowCriticalBox);
}

TApplication::~TApplication() {
    FreeForms();
    Application().SetOnErrorBox(nullptr);
}

void TApplication::SetTitle(const std::string& title) {
    Application().SetTitle(title);
}

void TApplication::AddForm(TForm* form) {
    FForms.push_back(form);
    if (FForms.size() == 1) form->SetOnWindowClosed([this] { Terminate(); });
}

int TApplication::Run() {
    if (TForm* mainForm = MainForm()) {
        mainForm->Show();
        FRunning = true;
        FExitCode = 0;
        MSG message;
        while (FRunning && GetMessageA(&message, nullptr, 0, 0) > 0) {
            // Tab and the arrow keys move between the form's controls.
            if (IsDialogMessageA(mainForm->Handle(), &message)) continue;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    FreeForms();
    return FExitCode;
}

void TApplication::Terminate(int exitCode) {
    FExitCode = exitCode;
    FRunning = false;
    PostMessageA(nullptr, WM_NULL, 0, 0);
}

void TApplication::FreeForms() {
    while (!FForms.empty()) {
        TForm* form = FForms.back();
        FForms.pop_back();
        delete form;
    }
}

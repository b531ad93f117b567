/*
 * Owns the forms and hands the message loop to the native application. Run shows the first form
 * appended, stays in the loop until Terminate quits it, then deletes the forms. Closing that first
 * form calls Terminate.
 */
#include "platform/toolkit/widgets/application.h"

#include "platform/toolkit/core/application_core.h"
#include "platform/toolkit/widgets/backend.h"
#include "platform/toolkit/widgets/error_box.h"

TApplication::TApplication(int& argc, char** argv) : FNative(CreateNativeApplication(argc, argv)) {
    Application().SetOnErrorBox(ShowCriticalBox);
}

TApplication::~TApplication() {
    FreeForms();
    Application().SetOnErrorBox(nullptr);
}

void TApplication::SetTitle(const std::string& title) {
    Application().SetTitle(title);
    FNative->SetTitle(title);
}

void TApplication::AppendForm(TForm* form) {
    FForms.push_back(form);
    if (FForms.size() == 1) form->SetOnClosed([this] { Terminate(); });
}

int TApplication::Run() {
    if (TForm* mainForm = MainForm()) {
        mainForm->Show();
        FExitCode = 0;
        FRunning = true;
        FNative->Run();
        FRunning = false;
    }
    FreeForms();
    return FExitCode;
}

void TApplication::Terminate(int exitCode) {
    FExitCode = exitCode;
    if (FRunning) FNative->Quit();
}

void TApplication::FreeForms() {
    while (!FForms.empty()) {
        TForm* form = FForms.back();
        // Taken off the list before the delete, so FForms never holds a form being destroyed; the
        // main form goes last.
        FForms.pop_back();
        delete form;
    }
}

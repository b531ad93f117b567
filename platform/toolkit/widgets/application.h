// The window program's application object: it keeps the forms, shows the error box as a window,
// and runs the message loop until the main form closes. Its native part, made by the backend,
// drives the main thread's queue and timers from the system's message loop.
#pragma once

#include "platform/toolkit/widgets/form.h"

#include <memory>
#include <string>
#include <vector>

class TNativeApplication;

class TApplication {
public:
    // argc must stay valid as long as the object lives (a backend may keep a reference to it).
    TApplication(int& argc, char** argv);
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;
    // Frees the forms that are left, newest first.
    ~TApplication();

    // The caption of error boxes and of the program in the system.
    void SetTitle(const std::string& title);

    // Creates a form; the first one created becomes the main form.
    template <typename TFormClass> void CreateForm(TFormClass*& reference) {
        auto* form = new TFormClass(nullptr);
        reference = form;
        AppendForm(form);
    }
    TForm* MainForm() const { return FForms.empty() ? nullptr : FForms.front(); }

    // Shows the main form and runs the message loop until the main form closes or Terminate is
    // called, then frees every form. Returns the exit code.
    int Run();
    void Terminate(int exitCode = 0);

private:
    void AppendForm(TForm* form);
    void FreeForms();

    std::unique_ptr<TNativeApplication> FNative;
    std::vector<TForm*> FForms;
    bool FRunning = false;
    int FExitCode = 0;
};

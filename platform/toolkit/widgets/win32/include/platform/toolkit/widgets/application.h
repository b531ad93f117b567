// The window program's application object on Win32: it makes the program DPI aware, drives the
// main thread's queue and timers through the message loop, shows the error box as a message box,
// creates the forms and runs the message loop until the main form closes.
#pragma once

#include "platform/toolkit/widgets/form.h"

#include <memory>
#include <string>
#include <vector>

class TMessageWindow;

class TApplication {
public:
    TApplication(int& argc, char** argv);
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;
    // Frees the forms that are left, newest first.
    ~TApplication();

    // The caption of error boxes.
    void SetTitle(const std::string& title);

    // Creates a form; the first one created becomes the main form.
    template <typename TFormClass> void CreateForm(TFormClass*& reference) {
        auto* form = new TFormClass(nullptr);
        reference = form;
        AddForm(form);
    }
    TForm* MainForm() const { return FForms.empty() ? nullptr : FForms.front(); }

    // Shows the main form and runs the message loop until the main form closes or Terminate is
    // called, then frees every form. Returns the exit code.
    int Run();
    void Terminate(int exitCode = 0);

private:
    void AddForm(TForm* form);
    void FreeForms();

    std::unique_ptr<TMessageWindow> FPump;
    std::vector<TForm*> FForms;
    bool FRunning = false;
    int FExitCode = 0;
};

// The window program's application object: it owns Qt's application, drives the main thread's
// queue from Qt's event loop, shows the error box as a window, creates the forms and runs the
// message loop until the main form closes.
#pragma once

#include "platform/toolkit/widgets/form.h"

#include <memory>
#include <string>
#include <vector>

class QApplication;
class QEventLoop;
class TMessagePump;

class TApplication {
public:
    // argc must stay valid as long as the object lives (Qt keeps a reference to it).
    TApplication(int& argc, char** argv);
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;
    // Frees the forms that are left, newest first.
    ~TApplication();

    // The caption of error boxes, and Qt's application name.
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

    std::unique_ptr<QApplication> FQtApplication;
    std::unique_ptr<TMessagePump> FPump;
    std::vector<TForm*> FForms;
    QEventLoop* FLoop = nullptr;
    int FExitCode = 0;
};

#include "platform/toolkit/widgets/application.h"

#include "platform/toolkit/core/application_core.h"
#include "platform/toolkit/widgets/error_box.h"
#include "platform/toolkit/widgets/message_pump.h"
#include "platform/toolkit/widgets/qt_text.h"

#include <QApplication>
#include <QEventLoop>

TApplication::TApplication(int& argc, char** argv)
    : FQtApplication(std::make_unique<QApplication>(argc, argv)),
      FPump(std::make_unique<TMessagePump>()) {
    // The message loop ends with the main form, not with whichever window closes last.
    QApplication::setQuitOnLastWindowClosed(false);
    Application().SetOnErrorBox(ShowCriticalBox);
}

TApplication::~TApplication() {
    FreeForms();
    Application().SetOnErrorBox(nullptr);
}

void TApplication::SetTitle(const std::string& title) {
    Application().SetTitle(title);
    QApplication::setApplicationName(ToQString(title));
    QApplication::setApplicationDisplayName(ToQString(title));
}

void TApplication::AddForm(TForm* form) {
    FForms.push_back(form);
    if (FForms.size() == 1) form->SetOnWindowClosed([this] { Terminate(); });
}

int TApplication::Run() {
    if (TForm* mainForm = MainForm()) {
        mainForm->Show();
        QEventLoop loop;
        FLoop = &loop;
        FExitCode = 0;
        loop.exec();
        FLoop = nullptr;
    }
    FreeForms();
    return FExitCode;
}

void TApplication::Terminate(int exitCode) {
    FExitCode = exitCode;
    if (FLoop) FLoop->exit(exitCode);
}

void TApplication::FreeForms() {
    while (!FForms.empty()) {
        TForm* form = FForms.back();
        FForms.pop_back();
        delete form;
    }
}

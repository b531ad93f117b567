// The application's message loop on Qt, its error box and its question box.
#include "platform/toolkit/widgets/application.h"

#include "platform/toolkit/widgets/backend.h"
#include "platform/toolkit/widgets/error_box.h"
#include "platform/toolkit/widgets/message_pump.h"
#include "platform/toolkit/widgets/qt/qt_text.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QMetaObject>
#include <QTimer>

namespace {
class TQtApplication : public TNativeApplication {
public:
    TQtApplication(int& argc, char** argv) : FApplication(argc, argv) {
        // The message loop ends with the main form, not with whichever window closes last.
        QApplication::setQuitOnLastWindowClosed(false);
        FTimer.setSingleShot(true);
        // A coarse timer may fire early, and a toolkit timer found not yet due would wait again.
        FTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&FTimer, &QTimer::timeout, &FReceiver, [this] { FPump->Pass(); });
        FPump = std::make_unique<TMessagePump>(
            [this] {
                QMetaObject::invokeMethod(
                    &FReceiver, [this] { FPump->Pass(); }, Qt::QueuedConnection);
            },
            [this](std::optional<std::chrono::milliseconds> wait) {
                if (wait)
                    FTimer.start(static_cast<int>(wait->count()));
                else
                    FTimer.stop();
            });
    }

    void SetTitle(const std::string& title) override {
        QApplication::setApplicationName(ToQString(title));
        // No display name: Qt would add it to every window's title, and a form's caption is
        // the form's alone.
    }

    void Run() override {
        QEventLoop loop;
        FLoop = &loop;
        loop.exec();
        FLoop = nullptr;
    }

    void Quit() override {
        if (FLoop) FLoop->exit();
    }

private:
    QApplication FApplication;
    QObject FReceiver;
    QTimer FTimer;
    // Last: it stops posting before the receiver goes.
    std::unique_ptr<TMessagePump> FPump;
    QEventLoop* FLoop = nullptr;
};
} // namespace

std::unique_ptr<TNativeApplication> CreateNativeApplication(int& argc, char** argv) {
    return std::make_unique<TQtApplication>(argc, argv);
}

void ShowCriticalBox(const std::string& caption, const std::string& text) {
    QMessageBox::critical(QApplication::activeWindow(), ToQString(caption), ToQString(text));
}

bool ShowQuestionBox(const std::string& caption, const std::string& text) {
    QMessageBox box(QMessageBox::Question, ToQString(caption), ToQString(text),
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

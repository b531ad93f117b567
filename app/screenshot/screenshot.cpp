#include "app/screenshot/screenshot.h"

#include "app/screenshot/screenshot_job.h"
#include "frontend/unit1.h"
#include "platform/toolkit/widgets/application.h"
#include "platform/toolkit/widgets/qt/native.h"

#include <QColor>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <iostream>

namespace {
// Above the window, its title as a title bar shows it: offscreen there is no window manager to
// draw one.
QPixmap WithTitle(const QPixmap& window, const std::string& title) {
    constexpr int StripHeight = 24;
    QPixmap whole(window.width(), window.height() + StripHeight);
    QPainter painter(&whole);
    painter.fillRect(0, 0, window.width(), StripHeight, QColor(0x1f, 0x3b, 0x5c));
    painter.setPen(Qt::white);
    painter.drawText(QRect(8, 0, window.width() - 16, StripHeight), Qt::AlignVCenter,
                     QString::fromStdString(title));
    painter.drawPixmap(0, StripHeight, window);
    return whole;
}
} // namespace

void ArrangeScreenshot(TApplication& application, TForm1& form, const char* path) {
    const QString file = QString::fromLocal8Bit(path);
    // Runs once the message loop has started, so after the window is shown.
    QTimer::singleShot(0, NativeWindow(form), [&application, &form, file] {
        RunScreenshotJob(form, [&application, &form, file] {
            const bool saved =
                WithTitle(NativeWindow(form)->grab(), form.Caption()).save(file, "PNG");
            if (!saved)
                std::cerr << "Could not save the screenshot to " << file.toStdString() << std::endl;
            application.Terminate(saved ? 0 : 1);
        });
    });
}

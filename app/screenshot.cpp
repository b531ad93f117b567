/*
 * Reads the picture's path from the environment and, when one is set, queues work on the Qt event
 * loop that drives the form, grabs its window and ends the application.
 */
#include "app/screenshot.h"

#include "app/screenshot_job.h"
#include "frontend/unit1.h"
#include "platform/toolkit/widgets/application.h"
#include "platform/toolkit/widgets/qt/native.h"

#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <iostream>

void ArrangeScreenshot(TApplication& application, TForm1& form) {
    const char* path = std::getenv("QUORPEL_SCREENSHOT");
    if (path == nullptr || *path == '\0') return;
    // The callbacks run after this function returns: they copy the path but refer to application
    // and form, which must still exist then.
    const QString file = QString::fromLocal8Bit(path);
    // Runs once the message loop has started, so after the window is shown.
    QTimer::singleShot(0, NativeWindow(form), [&application, &form, file] {
        RunScreenshotJob(form, [&application, &form, file] {
            const bool saved = NativeWindow(form)->grab().save(file, "PNG");
            if (!saved)
                std::cerr << "Could not save the screenshot to " << file.toStdString() << std::endl;
            application.Terminate(saved ? 0 : 1);
        });
    });
}

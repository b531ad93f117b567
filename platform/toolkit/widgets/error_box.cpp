/*
 * Shows a modal error box over the active window and returns once it is dismissed.
 */
#include "platform/toolkit/widgets/error_box.h"

#include "platform/toolkit/widgets/qt_text.h"

#include <QApplication>
#include <QMessageBox>

void ShowCriticalBox(const std::string& caption, const std::string& text) {
    QMessageBox::critical(QApplication::activeWindow(), ToQString(caption), ToQString(text));
}

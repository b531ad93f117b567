#include "error_box.h"

#include "qt_text.h"

#include <QApplication>
#include <QMessageBox>

void ShowCriticalBox(const std::string& caption, const std::string& text) {
    QMessageBox::critical(QApplication::activeWindow(), ToQString(caption), ToQString(text));
}

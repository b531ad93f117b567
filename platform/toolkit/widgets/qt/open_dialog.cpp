/*
 * Runs Qt's modal file dialog for a TOpenDialog and returns the chosen path, or nullopt when the
 * user cancels. Filters and start folder are worked out first, then the call blocks until the
 * dialog closes.
 */
#include "platform/toolkit/widgets/open_dialog.h"

#include "platform/toolkit/widgets/backend.h"
#include "platform/toolkit/widgets/file_filter.h"
#include "platform/toolkit/widgets/qt/native.h"
#include "platform/toolkit/widgets/qt/qt_text.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

std::optional<std::string> ShowOpenDialog(const TOpenDialog& dialog) {
    QStringList filters;
    for (const TFileFilter& filter : ParseFileFilter(dialog.Filter)) {
        QStringList patterns;
        for (const std::string& pattern : filter.Patterns)
            patterns << ToQString(pattern);
        // Qt's filter form: a description "Videos" with the patterns *.avi and *.mp4 becomes
        // "Videos (*.avi *.mp4)"; the entries are later joined with ";;".
        filters << ToQString(filter.Description) + " (" + patterns.join(QLatin1Char(' ')) + ")";
    }
    QString folder = ToQString(dialog.InitialDir);
    // Each round tests the folder found so far: a missing InitialDir gives way to the movies
    // folder, and that, if missing too, to the documents folder, which is taken untested.
    for (auto fallback : {QStandardPaths::MoviesLocation, QStandardPaths::DocumentsLocation}) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) break;
        folder = QStandardPaths::writableLocation(fallback);
    }
    // An owner that is no form, or no owner, leaves the dialog without a parent window.
    auto* form = dynamic_cast<TForm*>(dialog.Owner());
    const QString name =
        QFileDialog::getOpenFileName(form ? NativeWindow(*form) : nullptr, QString(), folder,
                                     filters.join(QStringLiteral(";;")));
    if (name.isEmpty()) return std::nullopt;
    return FromQString(name);
}

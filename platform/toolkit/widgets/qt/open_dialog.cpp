#include "platform/toolkit/widgets/open_dialog.h"

#include "platform/toolkit/widgets/backend.h"
#include "platform/toolkit/widgets/file_filter.h"
#include "platform/toolkit/widgets/qt/native.h"
#include "platform/toolkit/widgets/qt/qt_text.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

std::vector<std::string> UserFolders() {
    std::vector<std::string> folders;
    for (auto location : {QStandardPaths::MoviesLocation, QStandardPaths::DocumentsLocation,
                          QStandardPaths::HomeLocation})
        folders.push_back(FromQString(QStandardPaths::writableLocation(location)));
    return folders;
}

bool IsFolder(const std::string& path) {
    return QFileInfo(ToQString(path)).isDir();
}

std::optional<std::string> ShowOpenDialog(const TOpenDialog& dialog, const std::string& folder) {
    QStringList filters;
    for (const TFileFilter& filter : ParseFileFilter(dialog.Filter)) {
        QStringList patterns;
        for (const std::string& pattern : filter.Patterns)
            patterns << ToQString(pattern);
        filters << ToQString(filter.Description) + " (" + patterns.join(QLatin1Char(' ')) + ")";
    }
    auto* form = dynamic_cast<TForm*>(dialog.Owner());
    const QString name =
        QFileDialog::getOpenFileName(form ? NativeWindow(*form) : nullptr, QString(),
                                     ToQString(folder), filters.join(QStringLiteral(";;")));
    if (name.isEmpty()) return std::nullopt;
    return FromQString(name);
}

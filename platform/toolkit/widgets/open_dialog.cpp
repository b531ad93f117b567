#include "platform/toolkit/widgets/open_dialog.h"

#include "platform/toolkit/widgets/file_filter.h"
#include "platform/toolkit/widgets/form.h"
#include "platform/toolkit/widgets/qt_text.h"

#include <QFileDialog>

namespace {
TOpenDialog::TChooser& TestChooser() {
    static TOpenDialog::TChooser chooser;
    return chooser;
}
} // namespace

TOpenDialog::TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}

void TOpenDialog::SetTestChooser(TChooser chooser) {
    TestChooser() = std::move(chooser);
}

bool TOpenDialog::Execute() {
    std::optional<std::string> chosen;
    if (TestChooser()) {
        chosen = TestChooser()(*this);
    } else {
        auto* form = dynamic_cast<TForm*>(Owner());
        QString name = QFileDialog::getOpenFileName(
            form ? form->Widget() : nullptr, QString(), ToQString(FileName),
            QtNameFilters(Filter).join(QStringLiteral(";;")));
        if (!name.isEmpty()) chosen = FromQString(name);
    }
    if (!chosen) return false;
    FileName = *chosen;
    return true;
}

/*
 * Asks the test chooser, if one is set, or else the native dialog, and stores the chosen file.
 */
#include "platform/toolkit/widgets/open_dialog.h"

#include "platform/toolkit/widgets/backend.h"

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
    const std::optional<std::string> chosen =
        TestChooser() ? TestChooser()(*this) : ShowOpenDialog(*this);
    // No choice leaves the earlier FileName in place.
    if (!chosen) return false;
    FileName = *chosen;
    return true;
}

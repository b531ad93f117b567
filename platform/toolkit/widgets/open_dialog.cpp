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

std::string StartFolderOf(const std::string& initialDir,
                          const std::vector<std::string>& fallbacks) {
    if (!initialDir.empty() && IsFolder(initialDir)) return initialDir;
    for (const std::string& folder : fallbacks)
        if (!folder.empty() && IsFolder(folder)) return folder;
    return {};
}

bool TOpenDialog::Execute() {
    // The process's current folder is the program's own after a job, so the dialog is always
    // told where to open.
    const std::optional<std::string> chosen =
        TestChooser() ? TestChooser()(*this)
                      : ShowOpenDialog(*this, StartFolderOf(InitialDir, UserFolders()));
    if (!chosen) return false;
    FileName = *chosen;
    return true;
}

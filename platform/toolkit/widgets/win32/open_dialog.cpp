#include "platform/toolkit/widgets/open_dialog.h"

#include "platform/toolkit/widgets/form.h"

#include <commdlg.h>

namespace {
TOpenDialog::TChooser& TestChooser() {
    static TOpenDialog::TChooser chooser;
    return chooser;
}

// "description|patterns|..." becomes the dialog's "description\0patterns\0...\0\0".
std::string DialogFilter(const std::string& filter) {
    std::string converted = filter;
    for (char& c : converted)
        if (c == '|') c = '\0';
    converted.append(2, '\0');
    return converted;
}
} // namespace

TOpenDialog::TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}

void TOpenDialog::SetTestChooser(TChooser chooser) {
    TestChooser() = std::move(chooser);
}

bool TOpenDialog::Execute() {
    if (TestChooser()) {
        std::optional<std::string> chosen = TestChooser()(*this);
        if (!chosen) return false;
        FileName = *chosen;
        return true;
    }
    auto* form = dynamic_cast<TForm*>(Owner());
    const std::string filter = DialogFilter(Filter);
    std::string name = FileName;
    name.resize(32768, '\0');
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = form ? form->Handle() : nullptr;
    dialog.lpstrFilter = Filter.empty() ? nullptr : filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (!GetOpenFileNameA(&dialog)) return false;
    FileName = name.c_str();
    return true;
}

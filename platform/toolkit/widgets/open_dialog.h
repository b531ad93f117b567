// The file-open dialog.
#pragma once

#include "platform/toolkit/core/component.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* AOwner);

    // "description|patterns", patterns separated by ';'; several pairs joined by '|'.
    std::string Filter;
    std::string FileName;
    // Where the dialog opens; empty, or a folder that is not there: see StartFolderOf.
    std::string InitialDir;

    // Shows the dialog; true when a file was chosen, which is then in FileName.
    bool Execute();

    // Tests stand in for the user: while set, Execute asks chooser instead of showing a dialog.
    using TChooser = std::function<std::optional<std::string>(const TOpenDialog& dialog)>;
    static void SetTestChooser(TChooser chooser);
};

// The folder a dialog opens in: initialDir where it is a folder, else the first of fallbacks
// (the user's folders, in the order the system gives them) that is one; empty when none is.
std::string StartFolderOf(const std::string& initialDir, const std::vector<std::string>& fallbacks);

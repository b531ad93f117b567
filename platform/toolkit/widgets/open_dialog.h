// The file-open dialog.
#pragma once

#include "platform/toolkit/core/component.h"

#include <functional>
#include <optional>
#include <string>

class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* AOwner);

    // "description|patterns", patterns separated by ';'; several pairs joined by '|'.
    std::string Filter;
    std::string FileName;
    // Where the dialog opens; empty, or a folder that is not there: the user's videos folder,
    // else the documents folder.
    std::string InitialDir;

    // Shows the dialog; true when a file was chosen, which is then in FileName.
    bool Execute();

    // Tests stand in for the user: while set, Execute asks chooser instead of showing a dialog.
    using TChooser = std::function<std::optional<std::string>(const TOpenDialog& dialog)>;
    static void SetTestChooser(TChooser chooser);
};

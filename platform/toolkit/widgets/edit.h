// A single-line edit.
#pragma once

#include "platform/toolkit/widgets/control.h"

#include <string>

class TNativeEdit;

class TEdit : public TControl {
public:
    explicit TEdit(TComponent* AOwner);

    std::string Text() const;
    void SetText(const std::string& text);
    // True tells TForm::KeyDown that Ctrl+A was used, so the key goes no further to the edit.
    bool SelectAll() override;

private:
    TNativeEdit& View() const;
};

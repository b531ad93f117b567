// A line of text that takes no focus. Like the VCL label it takes the size of its text in its
// form's font, keeping its place, so that no font or scale cuts the text off.
#pragma once

#include "platform/toolkit/widgets/control.h"

#include <string>

class TNativeLabel;

class TLabel : public TControl {
public:
    explicit TLabel(TComponent* AOwner);

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    void FontChanged() override;

private:
    TNativeLabel& View() const;
    void AdjustSize();
};

// A text label, painted beneath the form's other controls.
#pragma once

#include "platform/toolkit/widgets/control.h"

#include <string>

class TLabel : public TControl {
public:
    explicit TLabel(TComponent* AOwner);

    std::string Caption() const;
    void SetCaption(const std::string& caption);
};

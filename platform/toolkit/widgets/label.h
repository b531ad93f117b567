// A line of text that takes no focus.
#pragma once

#include "control.h"

#include <string>

class QLabel;

class TLabel : public TControl {
public:
    explicit TLabel(TComponent* AOwner);

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    QLabel* Label() const;
};

// A push button: a click, Space or Enter presses it.
#pragma once

#include "platform/toolkit/widgets/control.h"

#include <string>

class TNativeTextControl;

class TButton : public TControl {
public:
    explicit TButton(TComponent* AOwner);

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    TNotifyEvent OnClick;
    // Presses the button, as the user does.
    void Click();

    bool KeyDown(TKey key, TShiftState shift) override;

private:
    TNativeTextControl& View() const;
};

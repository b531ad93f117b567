// A push button.
#pragma once

#include "platform/toolkit/widgets/control.h"

#include <string>

class TButton : public TControl {
public:
    explicit TButton(TComponent* AOwner);

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    TNotifyEvent OnClick;

    // The code is a button notification such as BN_CLICKED, from the high word of WM_COMMAND's
    // wParam.
    void Notify(WORD code) override;
};

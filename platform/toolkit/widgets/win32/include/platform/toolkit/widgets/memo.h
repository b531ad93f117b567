// A multi-line edit whose text is a list of lines.
#pragma once

#include "platform/toolkit/widgets/control.h"
#include "platform/toolkit/widgets/memo_lines.h"

#include <cstdint>
#include <memory>

enum TScrollStyle : std::uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

class TMemo : public TControl {
public:
    explicit TMemo(TComponent* AOwner);

    TStrings& Lines() { return *FLines; }
    int MaxLength() const { return FLines->MaxLength(); }
    void SetMaxLength(int maxLength) { FLines->SetMaxLength(maxLength); }
    // The chosen bars are always shown, as the classic memo shows them.
    void SetScrollBars(TScrollStyle scrollBars);
    // Without word wrap long lines scroll sideways.
    void SetWordWrap(bool wordWrap);

    void Notify(WORD code) override;

private:
    std::unique_ptr<TMemoLines> FLines;
    TScrollStyle FScrollBars = ssNone;
};

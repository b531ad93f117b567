// A multi-line edit whose text is a list of lines. It takes no tab characters: Tab moves on.
#pragma once

#include "platform/toolkit/widgets/control.h"
#include "platform/toolkit/widgets/memo_lines.h"

#include <cstdint>
#include <memory>
#include <string>

class TNativeMemo;

enum TScrollStyle : std::uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

class TMemo : public TControl {
public:
    explicit TMemo(TComponent* AOwner);

    TStrings& Lines() { return *FLines; }

    int MaxLength() const { return FLines->MaxLength(); }
    void SetMaxLength(int maxLength) { FLines->SetMaxLength(maxLength); }
    // The chosen bars are always shown, as the VCL memo shows them.
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle scrollBars);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool wordWrap);
    bool SelectAll() override;

    // Called by the native part with the whole text after the user changed it.
    void TextTyped(const std::string& text) { FLines->TakeTyping(text); }

private:
    TNativeMemo& View() const;

    // Freed before the base class frees the view it refreshes.
    std::unique_ptr<TMemoLines> FLines;
    TScrollStyle FScrollBars = ssNone;
    bool FWordWrap = true;
};

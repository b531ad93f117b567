// A multi-line edit whose text is a list of lines.
#pragma once

#include "platform/toolkit/widgets/control.h"
#include "platform/toolkit/widgets/memo_lines.h"

#include <cstdint>
#include <memory>

class QPlainTextEdit;

enum TScrollStyle : std::uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

class TMemo : public TControl {
public:
    explicit TMemo(TComponent* AOwner);

    TStrings& Lines() { return *FLines; }

    int MaxLength() const { return FLines->MaxLength(); }
    void SetMaxLength(int maxLength) { FLines->SetMaxLength(maxLength); }
    // The chosen bars are always shown, as the VCL memo shows them.
    void SetScrollBars(TScrollStyle scrollBars);
    void SetWordWrap(bool wordWrap);

    QPlainTextEdit* Editor() const;

private:
    // Freed before the base class frees the editor it refreshes.
    std::unique_ptr<TMemoLines> FLines;
};

// A titled box of radio buttons laid out in columns; one item at most is chosen. The box is a
// window of its own that paints its background, so it hides what lies beneath it.
#pragma once

#include "platform/toolkit/widgets/control.h"

#include <string>
#include <vector>

class TRadioGroup : public TControl {
public:
    explicit TRadioGroup(TComponent* AOwner);

    std::string Caption() const;
    void SetCaption(const std::string& caption);
    std::vector<std::string> Items() const { return FItems; }
    void SetItems(const std::vector<std::string>& items);
    int Columns() const { return FColumns; }
    void SetColumns(int columns);
    // The chosen item, or -1.
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int index);
    void SetEnabled(bool enabled) override;

    // Whenever another item becomes the chosen one, by the user or by SetItemIndex.
    TNotifyEvent OnClick;

    HWND Button(int index) const;
    void ApplyFont(HFONT font) override;
    void Place() override;

private:
    static LRESULT CALLBACK BoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void ArrangeButtons();

    HWND FFrame;
    std::vector<HWND> FButtons;
    std::vector<std::string> FItems;
    int FColumns = 1;
    int FItemIndex = -1;
    HFONT FFont = nullptr;
};

// A titled box of radio buttons laid out in columns; one item at most is chosen. Setting the
// items clears the choice; OnClick follows every change to another chosen item, by the user (a
// click, an arrow key) or by SetItemIndex, and never a cleared choice.
#pragma once

#include "platform/toolkit/widgets/control.h"

#include <string>
#include <vector>

class TNativeRadioGroup;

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

    TNotifyEvent OnClick;

    // The focus goes to the chosen item, else to the first.
    void SetFocus() override;
    // Arrows choose the previous or next item.
    bool KeyDown(TKey key, TShiftState shift) override;

    // Called by the native part when the user clicked an item.
    void ItemClicked(int index) { SetItemIndex(index); }

private:
    TNativeRadioGroup& View() const;

    std::vector<std::string> FItems;
    int FColumns = 1;
    int FItemIndex = -1;
};

// A titled box of radio buttons laid out in columns; one item at most is chosen.
#pragma once

#include "platform/toolkit/widgets/control.h"

#include <string>
#include <vector>

class QButtonGroup;
class QGroupBox;
class QRadioButton;

class TRadioGroup : public TControl {
public:
    explicit TRadioGroup(TComponent* AOwner);

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    std::vector<std::string> Items() const;
    void SetItems(const std::vector<std::string>& items);
    int Columns() const { return FColumns; }
    void SetColumns(int columns);

    // The chosen item, or -1.
    int ItemIndex() const;
    void SetItemIndex(int index);

    // Whenever another item becomes the chosen one, by the user or by SetItemIndex.
    TNotifyEvent OnClick;

    QRadioButton* Button(int index) const;
    std::vector<QWidget*> FocusWidgets() const override;

private:
    QGroupBox* Box() const;
    void ArrangeButtons();

    QButtonGroup* FGroup;
    int FColumns = 1;
};

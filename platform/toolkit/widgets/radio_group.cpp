/*
 * Keeps the items, the column count and the chosen index, while the native part draws the buttons
 * and holds the caption. Clicks, arrow keys and program calls all meet in SetItemIndex.
 */
#include "platform/toolkit/widgets/radio_group.h"

#include "platform/toolkit/widgets/backend.h"

#include <algorithm>

// The native part receives *this before the group's members exist, so its constructor may keep the
// reference but not use the group.
TRadioGroup::TRadioGroup(TComponent* AOwner)
    : TControl(AOwner, CreateNativeRadioGroup(*this), true) {}

TNativeRadioGroup& TRadioGroup::View() const {
    return static_cast<TNativeRadioGroup&>(Native());
}

std::string TRadioGroup::Caption() const {
    return View().Caption();
}
void TRadioGroup::SetCaption(const std::string& caption) {
    View().SetCaption(caption);
}

void TRadioGroup::SetItems(const std::vector<std::string>& items) {
    FItems = items;
    FItemIndex = -1;
    View().SetItems(items);
}

void TRadioGroup::SetColumns(int columns) {
    // At least 1, because the layout divides by the column count.
    FColumns = std::max(columns, 1);
    View().Arrange();
}

void TRadioGroup::SetItemIndex(int index) {
    if (index < -1 || index >= static_cast<int>(FItems.size())) index = -1;
    // The buttons are set even when the index is unchanged. FItemIndex changes before OnClick, so
    // a handler reads the new choice.
    View().SetChecked(index);
    if (index == FItemIndex) return;
    FItemIndex = index;
    if (index >= 0 && OnClick) OnClick(this);
}

void TRadioGroup::SetFocus() {
    if (FItems.empty()) return;
    View().FocusItem(FItemIndex >= 0 ? FItemIndex : 0);
}

bool TRadioGroup::KeyDown(TKey key, TShiftState shift) {
    const bool back = key == vkLeft || key == vkUp;
    const bool forth = key == vkRight || key == vkDown;
    if ((!back && !forth) || shift != 0 || FItems.empty()) return false;
    const int count = static_cast<int>(FItems.size());
    // With nothing chosen, the start is picked so that the step wraps: of 3 items, back goes from
    // 0 to 2 and forth from 2 to 0.
    const int from = FItemIndex < 0 ? (back ? 0 : count - 1) : FItemIndex;
    const int to = (from + (back ? count - 1 : 1)) % count;
    View().FocusItem(to);
    SetItemIndex(to);
    return true;
}

#include "platform/toolkit/widgets/radio_group.h"

#include "platform/toolkit/widgets/form.h"
#include "platform/toolkit/widgets/win32/window_support.h"

namespace {
constexpr char BoxClass[] = "QuorpelRadioGroup";

const char* RegisteredBoxClass(WNDPROC procedure) {
    win32::RegisterWindowClass(BoxClass, procedure, GetSysColorBrush(COLOR_BTNFACE));
    return BoxClass;
}

// Margins inside the frame, in 96-DPI pixels: room for the title at the top.
constexpr int SideMargin = 8;
constexpr int TitleMargin = 12;
constexpr int BottomMargin = 4;
constexpr int ButtonHeight = 17;
} // namespace

TRadioGroup::TRadioGroup(TComponent* AOwner)
    : TControl(AOwner, RegisteredBoxClass(BoxProc), 0, WS_EX_CONTROLPARENT, true),
      FFrame(CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0, 0, 0, 0,
                             Handle(), nullptr, win32::Instance(), nullptr)) {}

LRESULT CALLBACK TRadioGroup::BoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        auto* group = reinterpret_cast<TRadioGroup*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        auto from = reinterpret_cast<HWND>(lParam);
        if (group != nullptr)
            for (std::size_t i = 0; i < group->FButtons.size(); ++i)
                if (group->FButtons[i] == from) group->SetItemIndex(static_cast<int>(i));
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

std::string TRadioGroup::Caption() const {
    return win32::WindowText(FFrame);
}

void TRadioGroup::SetCaption(const std::string& caption) {
    SetWindowTextA(FFrame, caption.c_str());
}

void TRadioGroup::SetItems(const std::vector<std::string>& items) {
    for (HWND button : FButtons)
        DestroyWindow(button);
    FButtons.clear();
    FItems = items;
    for (const auto& item : items) {
        HWND button = CreateWindowExA(0, "BUTTON", item.c_str(),
                                      WS_CHILD | WS_VISIBLE | BS_RADIOBUTTON | BS_NOTIFY, 0, 0, 0,
                                      0, Handle(), nullptr, win32::Instance(), nullptr);
        if (FFont) SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(FFont), TRUE);
        EnableWindow(button, Enabled());
        FButtons.push_back(button);
    }
    if (FItemIndex >= static_cast<int>(items.size())) FItemIndex = -1;
    SetItemIndex(FItemIndex);
    ArrangeButtons();
}

void TRadioGroup::SetColumns(int columns) {
    FColumns = columns < 1 ? 1 : columns;
    ArrangeButtons();
}

void TRadioGroup::SetItemIndex(int index) {
    if (index < -1 || index >= static_cast<int>(FButtons.size())) index = -1;
    for (std::size_t i = 0; i < FButtons.size(); ++i)
        SendMessageA(FButtons[i], BM_SETCHECK,
                     static_cast<int>(i) == index ? BST_CHECKED : BST_UNCHECKED, 0);
    if (index == FItemIndex) return;
    FItemIndex = index;
    if (OnClick) OnClick(this);
}

void TRadioGroup::SetEnabled(bool enabled) {
    TControl::SetEnabled(enabled);
    EnableWindow(FFrame, enabled);
    for (HWND button : FButtons)
        EnableWindow(button, enabled);
}

HWND TRadioGroup::Button(int index) const {
    return FButtons.at(static_cast<std::size_t>(index));
}

void TRadioGroup::ApplyFont(HFONT font) {
    FFont = font;
    TControl::ApplyFont(font);
    SendMessageA(FFrame, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    for (HWND button : FButtons)
        SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void TRadioGroup::Place() {
    TControl::Place();
    ArrangeButtons();
}

void TRadioGroup::ArrangeButtons() {
    auto scaled = [this](int value) { return Parent() ? Parent()->Scaled(value) : value; };
    SetWindowPos(FFrame, nullptr, 0, 0, scaled(Width()), scaled(Height()), SWP_NOZORDER);
    if (FButtons.empty()) return;
    const int rows = (static_cast<int>(FButtons.size()) + FColumns - 1) / FColumns;
    const int columnWidth = (Width() - 2 * SideMargin) / FColumns;
    const int rowHeight = (Height() - TitleMargin - BottomMargin) / rows;
    for (std::size_t i = 0; i < FButtons.size(); ++i) {
        const int column = static_cast<int>(i) / rows;
        const int row = static_cast<int>(i) % rows;
        const int top = TitleMargin + row * rowHeight + (rowHeight - ButtonHeight) / 2;
        SetWindowPos(FButtons[i], nullptr, scaled(SideMargin + column * columnWidth), scaled(top),
                     scaled(columnWidth), scaled(ButtonHeight), SWP_NOZORDER);
    }
}

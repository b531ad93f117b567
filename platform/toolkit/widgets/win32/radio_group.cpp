/*
 * Draws a radio group as one box window that holds a group-box frame and one radio button per
 * item. A click goes from the button to BoxProc, through the TWin32Window pointer stored on the
 * box to Command, and on to the TRadioGroup. The buttons use BS_RADIOBUTTON, so Windows does not
 * move the check mark by itself; SetChecked must do it. SetItems rebuilds the buttons and ends in
 * FontChanged, whose base version calls the virtual Place and so reaches Arrange.
 */
#include "platform/toolkit/widgets/radio_group.h"

#include "platform/toolkit/widgets/win32/win32_control.h"

#include <vector>

namespace {
constexpr char BoxClass[] = "QuorpelRadioGroup";

// Margins inside the frame, in layout pixels: room for the title at the top.
constexpr int SideMargin = 8;
constexpr int TitleMargin = 12;
constexpr int BottomMargin = 4;
constexpr int ButtonHeight = 17;

LRESULT CALLBACK BoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A nonzero lParam is the window of the control that sent the message; menu commands carry
    // zero and take the default path.
    if (message == WM_COMMAND && lParam != 0) {
        auto* box = reinterpret_cast<TWin32Window*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        // The item's index is its control id.
        if (box != nullptr && HIWORD(wParam) == BN_CLICKED) box->Command(LOWORD(wParam));
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

const char* RegisteredBoxClass() {
    // This runs for every new group, which is fine because a class that already exists is left as
    // it is.
    win32::RegisterWindowClass(BoxClass, BoxProc, GetSysColorBrush(COLOR_BTNFACE));
    return BoxClass;
}

// The box is a window of its own that paints its background, so it hides what lies beneath.
class TWin32RadioGroup : public TWin32Control<TNativeRadioGroup> {
public:
    // The base constructor has already made the box when FFrame is initialised, so Handle() is
    // valid there. WS_EX_CONTROLPARENT lets dialog keyboard navigation descend into the box's
    // children.
    explicit TWin32RadioGroup(TRadioGroup& group)
        : TWin32Control(RegisteredBoxClass(), 0, WS_EX_CONTROLPARENT), FGroup(group),
          FFrame(CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0, 0, 0, 0,
                                 Handle(), nullptr, win32::Instance(), nullptr)) {}

    void Command(WORD index) override { FGroup.ItemClicked(index); }

    std::string Caption() const override { return win32::WindowText(FFrame); }
    void SetCaption(const std::string& caption) override {
        SetWindowTextA(FFrame, caption.c_str());
    }

    void SetItems(const std::vector<std::string>& items) override {
        for (HWND button : FButtons)
            DestroyWindow(button);
        FButtons.clear();
        for (const auto& item : items) {
            const auto id = static_cast<INT_PTR>(FButtons.size());
            HWND button = CreateWindowExA(
                0, "BUTTON", item.c_str(), WS_CHILD | WS_VISIBLE | BS_RADIOBUTTON, 0, 0, 0, 0,
                Handle(), reinterpret_cast<HMENU>(id), win32::Instance(), nullptr);
            SendKeysToForm(button);
            // New windows start enabled, so a button added to a disabled group has to take over
            // the box's state.
            EnableWindow(button, IsWindowEnabled(Handle()));
            FButtons.push_back(button);
        }
        // The new buttons have no size and no form font yet; this call gives them both.
        FontChanged();
    }

    void SetChecked(int index) override {
        // An index that matches no button, such as -1, clears every check mark.
        for (std::size_t i = 0; i < FButtons.size(); ++i)
            SendMessageA(FButtons[i], BM_SETCHECK,
                         static_cast<int>(i) == index ? BST_CHECKED : BST_UNCHECKED, 0);
    }

    void FocusItem(int index) override { ::SetFocus(Item(index)); }

    void SetEnabled(bool enabled) override {
        TWin32Control::SetEnabled(enabled);
        EnableWindow(FFrame, enabled);
        for (HWND button : FButtons)
            EnableWindow(button, enabled);
    }

    void FontChanged() override {
        TWin32Control::FontChanged();
        SendMessageA(FFrame, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), TRUE);
        for (HWND button : FButtons)
            SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), TRUE);
    }

    void Place(const TBounds& bounds) override {
        TWin32Control::Place(bounds);
        Arrange();
    }

    // An index outside the items throws std::out_of_range; a negative one turns into a huge size
    // and is caught as well.
    HWND Item(int index) const { return FButtons.at(static_cast<std::size_t>(index)); }

    void Arrange() override {
        const TBounds& bounds = Bounds();
        SetWindowPos(FFrame, nullptr, 0, 0, Scaled(bounds.Width), Scaled(bounds.Height),
                     SWP_NOZORDER);
        if (FButtons.empty()) return;
        const int columns = FGroup.Columns();
        // Rounds up, so 7 items in 3 columns take (7 + 2) / 3 = 3 rows, and item 4 lands in column
        // 1, row 1. Columns() must not be zero.
        const int rows = (static_cast<int>(FButtons.size()) + columns - 1) / columns;
        const int columnWidth = (bounds.Width - 2 * SideMargin) / columns;
        const int rowHeight = (bounds.Height - TitleMargin - BottomMargin) / rows;
        // Items fill the first column top to bottom, then the next.
        for (std::size_t i = 0; i < FButtons.size(); ++i) {
            const int column = static_cast<int>(i) / rows;
            const int row = static_cast<int>(i) % rows;
            // Centres the button in its row. With a height of 100 and 3 rows, rowHeight is 84 / 3
            // = 28, so row 1 starts at 12 + 28 + 5 = 45. Scaling comes last, after all layout
            // arithmetic.
            const int top = TitleMargin + row * rowHeight + (rowHeight - ButtonHeight) / 2;
            SetWindowPos(FButtons[i], nullptr, Scaled(SideMargin + column * columnWidth),
                         Scaled(top), Scaled(columnWidth), Scaled(ButtonHeight), SWP_NOZORDER);
        }
    }

private:
    TRadioGroup& FGroup;
    HWND FFrame;
    std::vector<HWND> FButtons;
};
} // namespace

std::unique_ptr<TNativeRadioGroup> CreateNativeRadioGroup(TRadioGroup& group) {
    return std::make_unique<TWin32RadioGroup>(group);
}

HWND NativeItem(const TRadioGroup& group, int index) {
    // The cast to a reference throws std::bad_cast if the group's native half is of another class.
    return dynamic_cast<const TWin32RadioGroup&>(group.Native()).Item(index);
}

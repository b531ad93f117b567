#include "platform/toolkit/widgets/memo.h"

#include "platform/toolkit/widgets/win32/win32_control.h"

#include <algorithm>

namespace {
// Scroll bars, word wrap and the horizontal scrolling of a multi-line edit are fixed when its
// window is made: these styles cover both, and SetScrollBars shows or hides the bars themselves.
constexpr DWORD MemoStyle = ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN |
                            ES_NOHIDESEL | WS_VSCROLL | WS_HSCROLL;

class TWin32Memo : public TWin32Control<TNativeMemo> {
public:
    explicit TWin32Memo(TMemo& memo)
        : TWin32Control("EDIT", MemoStyle, WS_EX_CLIENTEDGE), FMemo(memo) {
        // The list, not the control, limits the text.
        SendMessageA(Handle(), EM_SETLIMITTEXT, 0, 0);
    }

    void Command(WORD code) override {
        if (code == EN_CHANGE) FMemo.TextTyped(win32::WindowText(Handle()));
    }

    void SelectAll() override { SendMessageA(Handle(), EM_SETSEL, 0, -1); }

    void SetScrollBars(bool horizontal, bool vertical) override {
        ShowScrollBar(Handle(), SB_HORZ, horizontal);
        ShowScrollBar(Handle(), SB_VERT, vertical);
        // Shown even while the text fits, as the classic memo shows them.
        if (horizontal) EnableScrollBar(Handle(), SB_HORZ, ESB_ENABLE_BOTH);
        if (vertical) EnableScrollBar(Handle(), SB_VERT, ESB_ENABLE_BOTH);
    }

    // Unwrapped only: a Win32 edit fixes its wrapping when it is made, and this program never
    // wraps.
    void SetWordWrap(bool) override {}

    void ShowLines(const std::deque<std::string>& lines, int droppedAbove) override {
        HWND editor = Handle();
        SCROLLINFO vertical{};
        vertical.cbSize = sizeof vertical;
        vertical.fMask = SIF_ALL;
        GetScrollInfo(editor, SB_VERT, &vertical);
        const bool followNewest =
            vertical.nPage == 0 || vertical.nPos + static_cast<int>(vertical.nPage) > vertical.nMax;
        const int top = std::max(
            static_cast<int>(SendMessageA(editor, EM_GETFIRSTVISIBLELINE, 0, 0)) - droppedAbove, 0);
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) text += "\r\n";
            text += lines[i];
        }
        SendMessageA(editor, WM_SETREDRAW, FALSE, 0);
        SetWindowTextA(editor, text.c_str());
        // The caret at the start of the newest line brings it into sight without scrolling
        // sideways to the end of a long line.
        if (followNewest) {
            const LRESULT lastLine = SendMessageA(editor, EM_GETLINECOUNT, 0, 0) - 1;
            const LRESULT start = SendMessageA(editor, EM_LINEINDEX, lastLine, 0);
            SendMessageA(editor, EM_SETSEL, start, start);
            SendMessageA(editor, EM_SCROLLCARET, 0, 0);
        } else {
            SendMessageA(editor, EM_LINESCROLL, 0, top);
        }
        SendMessageA(editor, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(editor, nullptr, TRUE);
    }

private:
    TMemo& FMemo;
};
} // namespace

std::unique_ptr<TNativeMemo> CreateNativeMemo(TMemo& memo) {
    return std::make_unique<TWin32Memo>(memo);
}

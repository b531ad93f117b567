// The window tests' driver on Win32, under Wine or Windows.
#include "platform/toolkit/widgets/win32/native.h"
#include "tests/window/window_driver.h"
#include "tests/windows/windows_child.h"

#include <windows.h>

#include <shlobj.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

namespace {
// Drives and inspects the toolkit's forms through their window handles and plain window messages.
// Posted input waits in the thread's queue until DrainMessages or PumpUntil runs it, standing in
// for the program's own loop, while sent messages are handled before the call returns. The helpers
// rely on the calling thread's focus, queue, timers and hooks, so they must run on the thread that
// owns the windows. Bounds and font heights are scaled back to 96 dpi, so that they compare with
// the designed layout. The two box helpers set a timer before a call that blocks in a message box.
std::string TextOf(HWND window) {
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The buffer has one place more than the reported length, for the terminator. That length may be
// larger than the text, so the count actually copied sets the final size and drops the terminator.
std::wstring WideTextOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The first call has no buffer and returns the size needed; the second fills it. Lengths are
// passed explicitly, so no terminator is counted. For an empty string both calls fail with 0 and
// the result stays empty.
std::string Utf8Of(const std::wstring& text) {
    std::string utf8(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(),
                                                                  static_cast<int>(text.size()),
                                                                  nullptr, 0, nullptr, nullptr)),
                     '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(),
                        static_cast<int>(utf8.size()), nullptr, nullptr);
    return utf8;
}

// The reverse of Utf8Of, in the same two calls. A character outside the basic plane becomes two
// units.
std::wstring WideOf(const std::string& text) {
    std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(
                          CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0)),
                      L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        static_cast<int>(wide.size()));
    return wide;
}

// Multi-line edits break lines with "\r\n", the tests with '\n': "a\r\nb" becomes "a\nb".
std::string WithoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

// Runs what is queued now, as the program's loop would.
void DrainMessages() {
    MSG message;
    // Takes messages for any window of the thread and returns as soon as the queue is empty; it
    // does not wait for more.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // Posts a WM_CHAR for a key that types a character, which a later turn of this loop
        // dispatches. Without it PressKey would enter no text.
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// IsChild covers windows nested in a control, such as the items of a group, so that they answer
// with the control's name. A null window, or one that no control holds, gives "".
std::string NameHolding(const TForm& form, HWND window) {
    for (int i = 0; i < form.ComponentCount() && window != nullptr; ++i) {
        auto* control = dynamic_cast<TControl*>(form.Components(i));
        if (control &&
            (NativeHandle(*control) == window || IsChild(NativeHandle(*control), window)))
            return control->Name;
    }
    return "";
}

// Takes the immediate parent as the form, so it holds for controls placed directly on one.
const TForm& FormOfControl(const TControl& control) {
    return *control.Parent();
}

TBounds ClientBounds(const TForm& form, HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    // The rectangle is mapped as two points, from the screen to the form's client area.
    MapWindowPoints(nullptr, NativeWindow(form), reinterpret_cast<POINT*>(&r), 2);
    // Undoes the form's scaling: where 96 is scaled to 144, 150 pixels read as 100.
    auto unscaled = [&form](LONG value) { return MulDiv(value, 96, NativeScaled(form, 96)); };
    return {unscaled(r.left), unscaled(r.top), unscaled(r.right - r.left),
            unscaled(r.bottom - r.top)};
}

// The modifiers as the keyboard state holds them while a key goes through the program.
class THeldModifiers {
public:
    // Key messages do not carry Shift or Ctrl; a program asks the thread's keyboard state for
    // them. The whole state is saved first, so that the destructor can put it back. 0x80 is the
    // bit that marks a key as down, and keys other than the three modifiers keep their state.
    explicit THeldModifiers(TShiftState shift) {
        GetKeyboardState(FSaved);
        BYTE held[256];
        std::memcpy(held, FSaved, sizeof held);
        held[VK_SHIFT] = (shift & ssShift) ? 0x80 : 0;
        held[VK_CONTROL] = (shift & ssCtrl) ? 0x80 : 0;
        held[VK_MENU] = (shift & ssAlt) ? 0x80 : 0;
        SetKeyboardState(held);
    }
    ~THeldModifiers() { SetKeyboardState(FSaved); }

private:
    BYTE FSaved[256];
};

// GetFocus knows the calling thread's windows alone and gives null while another thread has the
// focus; the form's window takes the keys then.
HWND FocusOr(const TForm& form) {
    HWND focus = GetFocus();
    return focus != nullptr ? focus : NativeWindow(form);
}

std::string SelectionOf(HWND edit) {
    DWORD start = 0;
    DWORD end = 0;
    // The edits are Unicode windows: their positions count UTF-16 units.
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // The positions count the carriage returns too, so these may go only after the cut: in
    // "a\r\nb" the "b" is at 3 to 4. An empty selection gives "".
    return WithoutCarriageReturns(Utf8Of(WideTextOf(edit).substr(start, end - start)));
}

// A file list as Explorer hands it over with WM_DROPFILES.
HDROP DropOf(const std::vector<std::string>& files) {
    // Each name ends with a null and one more null ends the list: "a", null, "b", null, null.
    std::string list;
    for (const auto& file : files)
        list += file + '\0';
    list += '\0';
    // GHND zeroes the block, which leaves the drop point at 0, 0. The block is not freed here: by
    // the rule of WM_DROPFILES it belongs to the receiver, who releases it with DragFinish.
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size());
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    // The offset from the start of the structure to the names, which follow it directly.
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = FALSE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), list.size());
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

// If the call fails the structure stays zero, and AtNewest takes a page of 0 as being at the end.
SCROLLINFO VerticalScroll(HWND view) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(view, SB_VERT, &info);
    return info;
}

// EM_GETLINE reads the buffer's size from its first two bytes, so the size must be written there
// before the call. It returns the number of characters copied, without a terminator, and 0 for a
// line that does not exist. A line longer than 4096 bytes is cut.
std::string LineOf(HWND view, LRESULT line) {
    std::string text(4096, '\0');
    *reinterpret_cast<WORD*>(text.data()) = static_cast<WORD>(text.size());
    text.resize(static_cast<std::size_t>(
        SendMessageA(view, EM_GETLINE, line, reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

// Text replacements seen per window, counted by a hook on this thread's sent messages.
std::map<HWND, std::shared_ptr<int>>& TextCounters() {
    // A hook procedure is a plain function with no argument for a context of its own, so it finds
    // the counters through this shared map.
    static std::map<HWND, std::shared_ptr<int>> counters;
    return counters;
}

// Sees messages that are sent, before the window gets them. A WM_SETTEXT counts even when the new
// text equals the old; text put in by other messages, such as EM_REPLACESEL, does not count.
LRESULT CALLBACK CountTextChanges(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && sent->message == WM_SETTEXT) {
        auto found = TextCounters().find(sent->hwnd);
        if (found != TextCounters().end()) ++*found->second;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

std::string FixtureDir() {
    return QUORPEL_FIXTURE_DIR;
}
} // namespace

void PrepareWindowSystem() {}

// The condition is tested before the clock, so one that already holds gives true even with a
// timeout of zero.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // Sleeps until input arrives, but for 10 ms at most, because the condition may come true
        // without any message, as when a process ends.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        DrainMessages();
    }
    return true;
}

bool ShowActive(TForm& form) {
    form.Show();
    SetForegroundWindow(NativeWindow(form));
    return PumpUntil([&form] { return GetActiveWindow() == NativeWindow(form); });
}

void Click(const TButton& button) {
    // The message is sent, so the button's handler has run when this returns. A handler that opens
    // a modal box blocks here until something answers the box.
    SendMessageA(NativeHandle(button), BM_CLICK, 0, 0);
}

void ClickItem(const TRadioGroup& group, int index) {
    SendMessageA(NativeItem(group, index), BM_CLICK, 0, 0);
}

void PressKey(TForm& form, TKey key, TShiftState shift) {
    // Must live until both messages have been dispatched, since the handlers read the modifiers
    // while they run.
    THeldModifiers held(shift);
    // The scan code belongs in bits 16 to 23 of the message's parameter; the low 1 is the repeat
    // count.
    const LPARAM scanCode = static_cast<LPARAM>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC)) << 16;
    HWND target = FocusOr(form);
    PostMessageA(target, WM_KEYDOWN, key, scanCode | 1);
    DrainMessages();
    // The focus is looked up again, because the key down may have moved it, as Tab does. The two
    // top bits say that the key was down before and is now being released.
    PostMessageA(FocusOr(form), WM_KEYUP, key, scanCode | 0xC0000001);
    DrainMessages();
}

void Type(TForm& form, const std::string& text) {
    // As the keyboard hands characters over: UTF-16 units to the Unicode loop.
    for (wchar_t c : WideOf(text)) {
        // The character is posted directly, without key messages around it. Draining after each
        // one lets the next follow a change of focus.
        PostMessageW(FocusOr(form), WM_CHAR, static_cast<WPARAM>(c), 1);
        DrainMessages();
    }
}

std::string FocusedName(const TForm& form) {
    return NameHolding(form, GetFocus());
}

std::string SelectedText(const TControl& control) {
    return SelectionOf(NativeHandle(control));
}

// Equal start and end select nothing and put the caret there. The length comes from the wide call,
// as positions in these edits count UTF-16 units.
void CaretToEnd(const TControl& control) {
    const int length = GetWindowTextLengthW(NativeHandle(control));
    SendMessageW(NativeHandle(control), EM_SETSEL, length, length);
}

// Windows hands every drop to the form's window, whatever control it lands on.
bool DropFiles(TForm& form, const TControl*, const std::vector<std::string>& files) {
    // WM_DROPFILES brings back no answer, so the form is asked for one afterwards, once the drop
    // has been handled.
    SendMessageA(NativeWindow(form), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf(files)), 0);
    return form.AcceptsDrop(files);
}

TBounds ShownBounds(const TControl& control) {
    return ClientBounds(FormOfControl(control), NativeHandle(control));
}

TBounds ShownItemBounds(const TRadioGroup& group, int index) {
    return ClientBounds(FormOfControl(group), NativeItem(group, index));
}

bool ItemShownEnabled(const TRadioGroup& group, int index) {
    return IsWindowEnabled(NativeItem(group, index));
}

bool ItemShownChecked(const TRadioGroup& group, int index) {
    return SendMessageA(NativeItem(group, index), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Looks for the form's child at the control's centre, passing over hidden and transparent windows.
// Another name means that the control is covered there; a point in no child gives the form's own
// window, which NameHolding turns into "".
std::string NameShownAt(const TForm& form, const TControl& control) {
    RECT r{};
    GetWindowRect(NativeHandle(control), &r);
    POINT center{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ScreenToClient(NativeWindow(form), &center);
    return NameHolding(form, ChildWindowFromPointEx(NativeWindow(form), center,
                                                    CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT));
}

// A fresh device context holds the system's default font, so the label's own must be selected
// before measuring, and the old one put back before the release. The text is measured as a single
// line: 120 pixels of text in a client area 119 wide gives false.
bool WholeTextShown(const TControl& label) {
    HWND window = NativeHandle(label);
    const std::string text = TextOf(window);
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)));
    SIZE needed{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &needed);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    RECT room{};
    GetClientRect(window, &room);
    return room.right >= needed.cx && room.bottom >= needed.cy;
}

bool FormWearsButtonFace(const TForm& form) {
    // GetSysColorBrush returns the system's shared brush, so comparing handles is enough. A class
    // registered with the number COLOR_BTNFACE + 1 instead of that brush would not match.
    return reinterpret_cast<HBRUSH>(GetClassLongPtrA(NativeWindow(form), GCLP_HBRBACKGROUND)) ==
           GetSysColorBrush(COLOR_BTNFACE);
}

int ScalePercent(const TForm& form) {
    return NativeScaled(form, 100);
}

TFont ShownFont(const TControl& control) {
    LOGFONTA font{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(NativeHandle(control), WM_GETFONT, 0, 0)),
               sizeof font, &font);
    // A negative lfHeight is a character height in pixels. Where 96 is scaled to 120, -20 reads as
    // -16.
    return {font.lfFaceName, MulDiv(font.lfHeight, 96, NativeScaled(FormOfControl(control), 96))};
}

// The system's dialog font stands for the layout's classic face.
TFont SystemFontFor(const TFont& designed) {
    NONCLIENTMETRICSA metrics{};
    // The call fails if the structure's size is not set.
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return {metrics.lfMessageFont.lfFaceName, designed.Height};
}

std::string ShownText(const TMemo& memo) {
    return WithoutCarriageReturns(TextOf(NativeHandle(memo)));
}

bool BothScrollBarsShown(const TMemo& memo) {
    const LONG_PTR style = GetWindowLongPtrA(NativeHandle(memo), GWL_STYLE);
    // Reads the window's styles, not whether there is anything to scroll.
    return (style & WS_HSCROLL) && (style & WS_VSCROLL);
}

// A multi-line edit made to scroll sideways does not wrap.
bool Wraps(const TMemo& memo) {
    return !(GetWindowLongPtrA(NativeHandle(memo), GWL_STYLE) & ES_AUTOHSCROLL);
}

bool ReadOnly(const TMemo& memo) {
    return GetWindowLongPtrA(NativeHandle(memo), GWL_STYLE) & ES_READONLY;
}

bool AtNewest(const TMemo& memo) {
    const SCROLLINFO info = VerticalScroll(NativeHandle(memo));
    // nMax is itself a valid position, so the last one reachable is nMax - nPage + 1. With nMax 99
    // and a page of 10, position 90 gives 100 > 99 and is at the end, while 89 gives 99 and is
    // not. A page of 0 means that there is no range to scroll.
    return info.nPage == 0 || info.nPos + static_cast<int>(info.nPage) > info.nMax;
}

std::string TopLineShown(const TMemo& memo) {
    HWND view = NativeHandle(memo);
    return LineOf(view, SendMessageA(view, EM_GETFIRSTVISIBLELINE, 0, 0));
}

void ScrollToLine(TMemo& memo, int line) {
    HWND view = NativeHandle(memo);
    const LRESULT first = SendMessageA(view, EM_GETFIRSTVISIBLELINE, 0, 0);
    SendMessageA(view, EM_LINESCROLL, 0, line - first);
}

// Finds the first character of the last line and asks where it is drawn. The coordinates are read
// as signed, because a point above or left of the view is negative; a failed query returns -1,
// which reads as y = -1 and gives false. The limit on x leaves room for the edit's margin.
bool NewestLineShownFromItsStart(const TMemo& memo) {
    HWND view = NativeHandle(memo);
    const LRESULT lastLine = SendMessageA(view, EM_GETLINECOUNT, 0, 0) - 1;
    const LRESULT shown =
        SendMessageA(view, EM_POSFROMCHAR, SendMessageA(view, EM_LINEINDEX, lastLine, 0), 0);
    RECT client{};
    GetClientRect(view, &client);
    const auto x = static_cast<short>(LOWORD(shown));
    const auto y = static_cast<short>(HIWORD(shown));
    return GetScrollPos(view, SB_HORZ) == 0 && y >= 0 && y < client.bottom && x < 10;
}

std::function<int()> CountViewChanges(const TMemo& memo) {
    HWND view = NativeHandle(memo);
    auto count = std::make_shared<int>(0);
    // Registered before the hook is set, so that no change is missed. The map keeps one counter
    // for a window: a second count on the same memo replaces the first.
    TextCounters()[view] = count;
    // The returned function owns the hook. Once its last copy is gone the hook is removed first,
    // and the counter's entry after it.
    std::shared_ptr<HHOOK__> hook(
        SetWindowsHookExA(WH_CALLWNDPROC, CountTextChanges, nullptr, GetCurrentThreadId()),
        [view](HHOOK installed) {
            UnhookWindowsHookEx(installed);
            TextCounters().erase(view);
        });
    return [count, hook] { return *count; };
}

std::optional<TBoxSeen> ErrorBoxShownBy(const std::function<void()>& show) {
    // A timer procedure cannot capture, so the result is static and has to be reset for each call.
    static std::optional<TBoxSeen> seen;
    seen.reset();
    // A system timer: it ticks inside the box's own message loop, which runs within the
    // toolkit's queue.
    const UINT_PTR closer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
        HWND box = nullptr;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND window, LPARAM found) {
                char className[16] = {};
                GetClassNameA(window, className, sizeof className);
                // The class name of dialog windows, which message boxes share; the first such
                // window of the thread is taken.
                if (std::strcmp(className, "#32770") != 0) return TRUE;
                *reinterpret_cast<HWND*>(found) = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&box));
        // With no box yet, the next tick looks again. Once a box has been seen, later ticks leave
        // it alone while it closes.
        if (box == nullptr || seen) return;
        TBoxSeen shown{false, TextOf(box), TextOf(GetDlgItem(box, 0xFFFF))};
        // The critical box shows the system's error icon.
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0)) ==
                LoadIconA(nullptr, IDI_HAND))
                shown.Critical = true;
        seen = shown;
        // Posted, not sent, so that this callback returns before the box acts on it.
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    });
    show();
    // `show` has normally returned after the box closed, and this ends at once. It also serves a
    // box that opens without blocking; the timer must stay alive until then.
    PumpUntil([] { return seen.has_value(); });
    KillTimer(nullptr, closer);
    return seen;
}

namespace {
// The thread's message box, or nullptr.
HWND ShownBox() {
    // Stays null when the enumeration finds no dialog. Returning FALSE from the callback stops it
    // at the first one.
    HWND box = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM found) {
            char className[16] = {};
            GetClassNameA(window, className, sizeof className);
            if (std::strcmp(className, "#32770") != 0) return TRUE;
            *reinterpret_cast<HWND*>(found) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&box));
    return box;
}

// Asks each child for its icon; those that are not static controls showing one do not match.
// LoadIcon returns a shared handle for a system icon, so the handles can be compared.
bool ShowsIcon(HWND box, LPCSTR icon) {
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0)) ==
            LoadIconA(nullptr, icon))
            return true;
    return false;
}
} // namespace

// `ask` must block until the box is answered, as nothing pumps messages after it. Both statics are
// there for the timer procedure, which cannot capture.
std::optional<TQuestionSeen> QuestionBoxAnsweredBy(const std::function<void()>& ask, bool yes) {
    static std::optional<TQuestionSeen> seen;
    static bool answerYes = false;
    seen.reset();
    answerYes = yes;
    // Ticks inside the box's own message loop, as ErrorBoxShownBy's does.
    const UINT_PTR answerer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
        HWND box = ShownBox();
        if (box == nullptr || seen) return;
        seen = TQuestionSeen{ShowsIcon(box, IDI_QUESTION), TextOf(box),
                             TextOf(GetDlgItem(box, 0xFFFF))};
        // Yes is given as a command to the box. Otherwise Enter is pressed, so that the box's
        // default button decides, which lets a test learn which one that is.
        if (answerYes) {
            PostMessageA(box, WM_COMMAND, IDYES, 0);
            return;
        }
        // Enter goes to the button that has the focus, which the default one has.
        HWND focus = GetFocus();
        PostMessageA(focus != nullptr ? focus : box, WM_KEYDOWN, VK_RETURN, 1);
        PostMessageA(focus != nullptr ? focus : box, WM_KEYUP, VK_RETURN, 0xC0000001);
    });
    ask();
    KillTimer(nullptr, answerer);
    return seen;
}

void ResizeAsTheUserDoes(TForm& form, int clientWidth, int clientHeight) {
    HWND window = NativeWindow(form);
    RECT r{0, 0, NativeScaled(form, clientWidth), NativeScaled(form, clientHeight)};
    // Grows the client size by the frame. Left and top turn negative, so the size is a difference:
    // with 8 pixels on each side, a width of 400 runs from -8 to 408 and makes 416.
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrA(window, GWL_EXSTYLE)));
    SetWindowPos(window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    DrainMessages();
}

std::shared_ptr<void> AnotherWindowInFront() {
    HWND other = CreateWindowExA(0, "STATIC", "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100,
                                 100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    // Owns the window from here on, so it is destroyed on the failing return too. The caller must
    // keep the pointer while the window is to stay in front, and release it on this thread, as
    // DestroyWindow demands.
    std::shared_ptr<void> inFront(other, [](HWND window) { DestroyWindow(window); });
    SetForegroundWindow(other);
    if (!PumpUntil([other] { return GetForegroundWindow() == other; })) return nullptr;
    return inFront;
}

int TimesAttentionAsked(const TForm& form) {
    return AttentionRequests(form);
}

std::string ToolStandInPath() {
    return QUORPEL_TOOL_STAND_IN_PATH;
}

std::string ToolFileName() {
    return "quorpel.exe";
}

std::string RealToolPath() {
    return QUORPEL_TOOL_PATH;
}

std::string ToolFixture(const std::string& name) {
    return FixtureDir() + "/" + name;
}

bool ProcessEnded(long pid) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    // A process that cannot be opened counts as ended.
    if (process == nullptr) return true;
    // A timeout of 0 tests the state without waiting; a process handle is signalled once the
    // process has ended.
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

// A process id is soon used again: a process left by an ended one that had this program's id is
// no child of this one, and started before it.
bool NoChildrenLeft() {
    return testsupport::NoChildrenLeft();
}

bool LoopServesEvents() {
    static bool served = false;
    // Created on the first call and kept for later ones. A message-only window is not shown and
    // takes no focus, so it does not disturb the form under test.
    static HWND receiver = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
            if (message == WM_APP) served = true;
            return DefWindowProcA(window, message, wParam, lParam);
        };
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "QuorpelTestReceiver";
        RegisterClassA(&windowClass);
        return CreateWindowExA(0, "QuorpelTestReceiver", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    }();
    served = false;
    // A posted message reaches the window through the queue alone, so `served` turning true shows
    // that the loop dispatches. The flag is cleared first, since an earlier call may have left it
    // set.
    PostMessageA(receiver, WM_APP, 0, 0);
    return PumpUntil([] { return served; }, std::chrono::seconds(10));
}

// What the window tests ask of the window system: driving the window as a user does and reading
// what the screen shows. One implementation per backend (driver_qt.cpp, driver_win32.cpp), so
// that one test source checks both.
#pragma once

#include "platform/toolkit/widgets/button.h"
#include "platform/toolkit/widgets/control.h"
#include "platform/toolkit/widgets/edit.h"
#include "platform/toolkit/widgets/form.h"
#include "platform/toolkit/widgets/memo.h"
#include "platform/toolkit/widgets/radio_group.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

class TApplication;

inline void PrintTo(const TBounds& b, std::ostream* out) {
    *out << b.Left << "," << b.Top << " " << b.Width << "x" << b.Height;
}

// Made by the tests' main before any test runs.
TApplication& TestApplication();
// Before the application: a window system that draws where the tests run.
void PrepareWindowSystem();

// The system's event loop, run until done() holds; false after the timeout.
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(30));
// Shows the form and waits until it is on the screen and has the keyboard.
bool ShowActive(TForm& form);

// A mouse click.
void Click(const TButton& button);
void ClickItem(const TRadioGroup& group, int index);
// A key pressed and let go where the focus is, with the modifiers held.
void PressKey(TForm& form, TKey key, TShiftState shift = 0);
// Characters typed where the focus is.
void Type(TForm& form, const std::string& text);
// The name of the control the system gives the keyboard to, or "".
std::string FocusedName(const TForm& form);
// The text selected in an edit or a memo.
std::string SelectedText(const TControl& control);
// Moves the caret of an edit or a memo to the end of its text.
void CaretToEnd(const TControl& control);

// Drops the files on the control (on the form's own area when null); true when taken.
bool DropFiles(TForm& form, const TControl* target, const std::vector<std::string>& files);

// Where the system shows the control, in layout pixels of the form's client area.
TBounds ShownBounds(const TControl& control);
TBounds ShownItemBounds(const TRadioGroup& group, int index);
bool ItemShownEnabled(const TRadioGroup& group, int index);
bool ItemShownChecked(const TRadioGroup& group, int index);
// The name of the control seen at the middle of this one: itself, or one that covers it.
std::string NameShownAt(const TForm& form, const TControl& control);
// The label's text as drawn fits in the room it has.
bool WholeTextShown(const TControl& label);
// The form's background is the buttons' face colour.
bool FormWearsButtonFace(const TForm& form);
// How large the system draws a layout pixel, in percent.
int ScalePercent(const TForm& form);
// The font the control is drawn in, and what the designed font becomes on this system.
TFont ShownFont(const TControl& control);
TFont SystemFontFor(const TFont& designed);

// The memo as shown: its text (lines joined by "\n"), its bars, its wrapping.
std::string ShownText(const TMemo& memo);
bool BothScrollBarsShown(const TMemo& memo);
bool Wraps(const TMemo& memo);
bool ReadOnly(const TMemo& memo);
// Scrolled to the end (the newest line in sight), and the first line in sight.
bool AtNewest(const TMemo& memo);
std::string TopLineShown(const TMemo& memo);
// The reader scrolls so that the line with this index is the first in sight.
void ScrollToLine(TMemo& memo, int line);
// The newest line is in sight from its first character (not scrolled sideways).
bool NewestLineShownFromItsStart(const TMemo& memo);
// Counts, from now on, the times the view's whole text is replaced; the result reads the count.
std::function<int()> CountViewChanges(const TMemo& memo);

// The error box the call shows, read and closed by a user.
struct TBoxSeen {
    bool Critical = false;
    std::string Caption;
    std::string Text;
};
std::optional<TBoxSeen> ErrorBoxShownBy(const std::function<void()>& show);
// The question box the call shows, answered by a user: Yes by its button, No by Enter (so that
// No answers only where it is the default).
struct TQuestionSeen {
    bool Question = false; // with the system's question icon
    std::string Caption;
    std::string Text;
};
std::optional<TQuestionSeen> QuestionBoxAnsweredBy(const std::function<void()>& ask, bool yes);

// The user drags the window's frame to make its client area this size (in layout pixels).
void ResizeAsTheUserDoes(TForm& form, int clientWidth, int clientHeight);
// Another window of the program comes in front, until the result is let go; nullptr when it
// could not.
std::shared_ptr<void> AnotherWindowInFront();
// How often the form asked the system to call the user's attention to it.
int TimesAttentionAsked(const TForm& form);

// The tool stand-in (tool_stand_in.cpp) as built, and the name the window looks for.
std::string ToolStandInPath();
std::string ToolFileName();
// The conversion tool as built, and one of the tool tests' media files.
std::string RealToolPath();
std::string ToolFixture(const std::string& name);
// A process the tests started, or one of its children, has ended.
bool ProcessEnded(long pid);
bool NoChildrenLeft();
// An event posted to the system's loop now has been served.
bool LoopServesEvents();

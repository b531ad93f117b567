// What a backend (qt/ or win32/) gives the shared widget classes: the native part of each form and
// control, made by the factories below. The shared classes keep every setting and rule; a native
// part draws, takes the window system's messages and reports them to its shared object.
#pragma once

#include "platform/toolkit/widgets/control.h"
#include "platform/toolkit/widgets/form.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TApplication;
class TButton;
class TEdit;
class TLabel;
class TMemo;
class TOpenDialog;
class TRadioGroup;

struct TSize {
    int Width = 0;
    int Height = 0;
};

class TNativeForm {
public:
    virtual ~TNativeForm() = default;
    virtual std::string Caption() const = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    // On the screen, frame included.
    virtual TBounds Frame() const = 0;
    virtual void MoveTo(int left, int top) = 0;
    // In layout pixels (96 per inch).
    virtual TSize ClientSize() const = 0;
    virtual void SetClientSize(int width, int height) = 0;
    // In layout pixels; the user cannot make the client area smaller.
    virtual void SetMinClientSize(int width, int height) = 0;
    virtual void SetFont(const TFont& font) = 0;
    virtual void Show() = 0;
    virtual void Close() = 0;
    // What comes later covers what comes before.
    virtual void Stack(const std::vector<TControl*>& bottomToTop) = 0;
    // Where the system shows a window's progress apart from the window; nothing by default.
    virtual void SetProgress(TFormProgress, int) {}
    // The window is the active one, in front of the user.
    virtual bool InFront() const = 0;
    virtual void RequestAttention() = 0;
};

class TNativeControl {
public:
    virtual ~TNativeControl() = default;
    // nullptr: out of any form.
    virtual void SetParent(TNativeForm* form) = 0;
    // In layout pixels of the parent's client area.
    virtual void Place(const TBounds& bounds) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void SetFocus() = 0;
    virtual bool Focused() const = 0;
    // The parent form's font changed, or the control joined a form.
    virtual void FontChanged() {}
};

// A button's or label's caption, an edit's text.
class TNativeTextControl : public TNativeControl {
public:
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
};

class TNativeEdit : public TNativeTextControl {
public:
    virtual void SelectAll() = 0;
};

class TNativeLabel : public TNativeTextControl {
public:
    // The room the caption takes in the parent's font, in layout pixels.
    virtual TSize TextSize() const = 0;
};

class TNativeMemo : public TNativeControl {
public:
    virtual void SelectAll() = 0;
    virtual void SetScrollBars(bool horizontal, bool vertical) = 0;
    virtual void SetWordWrap(bool wordWrap) = 0;
    // Shows these lines. A reader at the newest line keeps following it; one scrolled up keeps
    // his place, which moved up by droppedAbove lines.
    virtual void ShowLines(const std::deque<std::string>& lines, int droppedAbove) = 0;
};

class TNativeRadioGroup : public TNativeControl {
public:
    virtual std::string Caption() const = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    // Buttons for the items, none of them checked.
    virtual void SetItems(const std::vector<std::string>& items) = 0;
    // The items or the columns changed: place the buttons again.
    virtual void Arrange() = 0;
    // -1: none.
    virtual void SetChecked(int index) = 0;
    virtual void FocusItem(int index) = 0;
};

class TNativeApplication {
public:
    virtual ~TNativeApplication() = default;
    virtual void SetTitle(const std::string& title) = 0;
    // Runs the message loop until Quit.
    virtual void Run() = 0;
    virtual void Quit() = 0;
};

std::unique_ptr<TNativeApplication> CreateNativeApplication(int& argc, char** argv);
std::unique_ptr<TNativeForm> CreateNativeForm(TForm& form);
std::unique_ptr<TNativeTextControl> CreateNativeButton(TButton& button);
std::unique_ptr<TNativeEdit> CreateNativeEdit(TEdit& edit);
std::unique_ptr<TNativeLabel> CreateNativeLabel(TLabel& label);
std::unique_ptr<TNativeMemo> CreateNativeMemo(TMemo& memo);
std::unique_ptr<TNativeRadioGroup> CreateNativeRadioGroup(TRadioGroup& group);
// Shows the system's file-open dialog in folder (empty: where the system likes); the chosen file,
// or nothing when cancelled.
std::optional<std::string> ShowOpenDialog(const TOpenDialog& dialog, const std::string& folder);
// A Yes/No question box with No as the default; true for Yes.
bool ShowQuestionBox(const std::string& caption, const std::string& text);
// The user's videos, documents and home folders, in that order, as the system names them,
// whether or not they are there.
std::vector<std::string> UserFolders();
// True when path names a folder that is there.
bool IsFolder(const std::string& path);

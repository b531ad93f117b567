// A form: a top-level window whose client area holds controls. It owns what is created with it as
// owner and frees those components before its window. It keeps its controls, their tab order and
// the keyboard's rules; its native part, made by the backend, is the window.
#pragma once

#include "platform/toolkit/core/component.h"
#include "platform/toolkit/widgets/control.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TNativeForm;

struct TFont {
    std::string Name;
    // Negative: the height of the characters in layout pixels, as the VCL gives it.
    int Height = -11;
};

enum TFormProgress : std::uint8_t { fpNone, fpNormal, fpError };

using TDropFileEvent = std::function<void(TObject* Sender, const std::string& FileName)>;

class TForm : public TComponent {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    // The window's place on the screen, frame included.
    int Left() const;
    int Top() const;
    void SetLeft(int left);
    void SetTop(int top);
    // The outer size, frame included, as the window system reports it.
    int Width() const;
    int Height() const;
    // The client area in layout pixels.
    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientWidth(int width);
    void SetClientHeight(int height);
    // The smallest client area, for the user's resizing and for the calls above.
    void SetMinClientSize(int width, int height);

    // The named family where the system has it, else the system's own (the backend's choice).
    TFont Font() const { return FFont; }
    void SetFont(const TFont& font);

    // Shows the window with the first control of the tab order focused.
    void Show();
    void Close();

    // A single file dragged from a file manager onto any part of the form; a folder, several
    // files, or a file that DropFilter (a file dialog's filter) would not list are refused.
    TDropFileEvent OnDropFile;
    std::string DropFilter;

    // A job's progress beside the window where the system shows one (the Windows taskbar
    // button); nothing elsewhere.
    void SetProgress(TFormProgress state, int percent = 0);
    // Asks for the user's attention while the window is not in front: the taskbar button
    // flashes, or the window manager marks the window. Nothing while it is in front.
    void RequestAttention();

    // The control that has the keyboard focus, or nullptr.
    TControl* FocusedControl() const;
    // Moves the focus to the next control of the tab order that can take it, or the previous.
    void SelectNext(TControl* current, bool forward);

    // Called by the native part.
    // A key pressed in the form; true when the form or its focused control used it.
    bool KeyDown(TKey key, TShiftState shift);
    // Whether a drop of these files would be taken, and taking it; true when taken.
    bool AcceptsDrop(const std::vector<std::string>& fileNames) const;
    bool DropFiles(const std::vector<std::string>& fileNames);
    void Resized();
    void Closed();

    // Used by controls that take this form as parent.
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    void UpdateTabOrder();

    TNativeForm& Native() const { return *FNative; }

private:
    friend class TApplication;
    void SetOnClosed(std::function<void()> handler) { FOnClosed = std::move(handler); }
    // Tab stops in their order.
    std::vector<TControl*> TabStops() const;

    std::unique_ptr<TNativeForm> FNative;
    TFont FFont;
    int FMinClientWidth = 0;
    int FMinClientHeight = 0;
    std::vector<TControl*> FControls;
    std::function<void()> FOnClosed;
};

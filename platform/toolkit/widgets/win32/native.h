// The Win32 windows behind the toolkit's forms and controls, for tests, screenshots and
// benchmarks that look at what Windows shows or drive it as a user would.
#pragma once

#include <windows.h>

class TControl;
class TForm;
class TRadioGroup;

// What a native part of this backend is: a control's child window.
class TWin32Window {
public:
    virtual ~TWin32Window() = default;
    virtual HWND Handle() const = 0;
    // A notification (WM_COMMAND) from the window.
    virtual void Command(WORD) {}
};

HWND NativeWindow(const TForm& form);
// How often the form asked the system for the user's attention.
int AttentionRequests(const TForm& form);
HWND NativeHandle(const TControl& control);
HWND NativeItem(const TRadioGroup& group, int index);
// Layout pixels (96 per inch) in the form's pixels, and back.
int NativeScaled(const TForm& form, int value);
int NativeUnscaled(const TForm& form, int value);

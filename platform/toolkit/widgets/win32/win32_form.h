// The form's window on Win32, as its controls see it: its handle, its font and its scale.
#pragma once

#include "platform/toolkit/widgets/backend.h"
#include "platform/toolkit/widgets/win32/taskbar_progress.h"

#include <windows.h>

class TWin32Form : public TNativeForm {
public:
    explicit TWin32Form(TForm& form);
    ~TWin32Form() override;

    TForm& Form() const { return FForm; }
    HWND Handle() const { return FHandle; }
    HFONT FontHandle() const { return FFontHandle; }
    // Pixels at the window's DPI for a layout value, and back (rounded up).
    int Scaled(int value) const;
    int Unscaled(int value) const;

    std::string Caption() const override;
    void SetCaption(const std::string& caption) override;
    TBounds Frame() const override;
    void MoveTo(int left, int top) override;
    TSize ClientSize() const override;
    void SetClientSize(int width, int height) override;
    void SetMinClientSize(int width, int height) override;
    void SetFont(const TFont& font) override;
    void Show() override;
    void Close() override;
    void Stack(const std::vector<TControl*>& bottomToTop) override;
    void SetProgress(TFormProgress state, int percent) override;
    bool InFront() const override;
    void RequestAttention() override;
    int AttentionRequests() const { return FAttentionRequests; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The window's outer size for a client area in layout pixels.
    SIZE FrameSizeFor(int clientWidth, int clientHeight) const;

    TForm& FForm;
    HWND FHandle = nullptr;
    // Messages reach the form only once both halves stand.
    bool FReady = false;
    HFONT FFontHandle = nullptr;
    HFONT FRetiredFont = nullptr;
    HWND FLastFocus = nullptr;
    TTaskbarProgress FProgress;
    // The last shown, so that a timer's repeats cost nothing.
    TFormProgress FProgressState = fpNone;
    int FProgressPercent = -1;
    int FMinClientWidth = 0;
    int FMinClientHeight = 0;
    int FAttentionRequests = 0;
};

// The form a window lies in, or nullptr.
TWin32Form* FormOf(HWND window);
// Keys pressed in window go to its form first.
void SendKeysToForm(HWND window);

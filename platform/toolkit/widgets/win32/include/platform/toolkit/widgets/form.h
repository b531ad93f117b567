// A form on Win32: a top-level window whose client area holds controls. It owns what is created
// with it as owner and frees those components before its window.
#pragma once

#include "platform/toolkit/core/component.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class TControl;

struct TFont {
    std::string Name;
    // Negative: the height of the characters in pixels at 96 DPI, as the classic toolkit gives it.
    int Height = -11;
};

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
    // The client area in 96-DPI pixels.
    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientWidth(int width);
    void SetClientHeight(int height);

    // The system's dialog font at the layout's height (a layout's classic face names a font the
    // system may not have; the dialog font is what Windows programs show).
    TFont Font() const { return FFont; }
    void SetFont(const TFont& font);
    HFONT FontHandle() const { return FFontHandle; }

    void Show();
    void Close();

    // A single file dragged from Explorer onto any part of the form.
    TDropFileEvent OnDropFile;

    HWND Handle() const { return FHandle; }
    // Pixels at the window's DPI for a 96-DPI layout value, and back.
    int Scaled(int value) const;
    int Unscaled(int value) const;

    // Used by controls that take this form as parent.
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    void UpdateTabOrder();

private:
    friend class TApplication;
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void Resized();
    void WindowClosed();
    void FileDropped(HDROP drop);
    void SetOnWindowClosed(std::function<void()> handler) { FOnWindowClosed = std::move(handler); }
    void ResizeToClient();

    HWND FHandle;
    TFont FFont;
    HFONT FFontHandle = nullptr;
    int FClientWidth = 0;
    int FClientHeight = 0;
    std::vector<TControl*> FControls;
    std::function<void()> FOnWindowClosed;
};

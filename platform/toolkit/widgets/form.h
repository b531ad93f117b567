// A form: a top-level window whose client area holds controls. It owns what is created with it as
// owner and frees those components before its window.
#pragma once

#include "platform/toolkit/core/component.h"

#include <functional>
#include <string>
#include <vector>

class QWidget;
class TControl;
class TFormWindow;

struct TFont {
    std::string Name;
    // Negative: the height of the characters in pixels, as the VCL gives it.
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
    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientWidth(int width);
    void SetClientHeight(int height);

    // The named family when the system has it, else the system's sans-serif.
    TFont Font() const { return FFont; }
    void SetFont(const TFont& font);

    void Show();
    void Close();

    // A single file dragged from a file manager onto any part of the form.
    TDropFileEvent OnDropFile;

    QWidget* Widget() const;

    // Used by controls that take this form as parent.
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    void UpdateTabOrder();

private:
    friend class TFormWindow;
    friend class TApplication;

    void WindowResized();
    void WindowClosed();
    void FileDropped(const std::string& fileName);
    void SetOnWindowClosed(std::function<void()> handler) { FOnWindowClosed = std::move(handler); }

    TFormWindow* FWindow;
    TFont FFont;
    std::vector<TControl*> FControls;
    std::function<void()> FOnWindowClosed;
};

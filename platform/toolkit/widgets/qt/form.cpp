// The form's window on Qt.
#include "platform/toolkit/widgets/form.h"

#include "platform/toolkit/widgets/backend.h"
#include "platform/toolkit/widgets/qt/form_window.h"
#include "platform/toolkit/widgets/qt/native.h"
#include "platform/toolkit/widgets/qt/qt_text.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>

#include <cstdlib>

namespace {
class TQtForm : public TNativeForm {
public:
    // The TForm is still being constructed when this runs, so the window may keep the reference
    // but must not call the form yet.
    explicit TQtForm(TForm& form) : FWindow(new TFormWindow(form)) {
        // Forms wear the colour of buttons, as they do in the VCL.
        QPalette palette = FWindow->palette();
        palette.setColor(QPalette::Window, palette.color(QPalette::Button));
        FWindow->setPalette(palette);
        FWindow->setAutoFillBackground(true);
    }
    // Deleting a Qt widget deletes its child widgets too, so the controls have to go before it;
    // TForm's destructor frees its components first.
    ~TQtForm() override { delete FWindow; }

    QWidget* Window() const { return FWindow; }

    std::string Caption() const override { return FromQString(FWindow->windowTitle()); }
    void SetCaption(const std::string& caption) override {
        FWindow->setWindowTitle(ToQString(caption));
    }
    TBounds Frame() const override {
        const QRect frame = FWindow->frameGeometry();
        return {frame.x(), frame.y(), frame.width(), frame.height()};
    }
    // For a window, Qt's move places the corner of the frame, so a position read from Frame can be
    // passed back without drifting by the frame's width.
    void MoveTo(int left, int top) override { FWindow->move(left, top); }
    TSize ClientSize() const override { return {FWindow->width(), FWindow->height()}; }
    void SetClientSize(int width, int height) override { FWindow->resize(width, height); }
    void SetMinClientSize(int width, int height) override {
        FWindow->setMinimumSize(width, height);
    }

    void SetFont(const TFont& font) override {
        QString family = ToQString(font.Name);
        // The name must match an installed family exactly; an empty name, as in a default TFont,
        // also falls back to the system's family.
        if (!QFontDatabase::families().contains(family))
            family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        QFont qtFont(family);
        qtFont.setStyleHint(QFont::SansSerif);
        // The sign is dropped, so a height of -11 becomes 11 pixels.
        qtFont.setPixelSize(std::abs(font.Height));
        FWindow->setFont(qtFont);
    }

    void Show() override { FWindow->show(); }
    void Close() override { FWindow->close(); }

    void Stack(const std::vector<TControl*>& bottomToTop) override {
        // Each raise puts a widget above its siblings, so the last in the list ends on top.
        for (const TControl* control : bottomToTop)
            NativeWidget(*control)->raise();
    }

    bool InFront() const override { return FWindow->isActiveWindow(); }
    void RequestAttention() override {
        // Counts the requests made, whether or not the system shows anything for them.
        ++FAttentionRequests;
        QApplication::alert(FWindow);
    }
    int AttentionRequests() const { return FAttentionRequests; }

private:
    TFormWindow* FWindow;
    int FAttentionRequests = 0;
};
} // namespace

std::unique_ptr<TNativeForm> CreateNativeForm(TForm& form) {
    return std::make_unique<TQtForm>(form);
}

// The cast is unchecked and holds because CreateNativeForm makes nothing but a TQtForm.
QWidget* WindowOf(TNativeForm* form) {
    return form != nullptr ? static_cast<TQtForm*>(form)->Window() : nullptr;
}

QWidget* NativeWindow(const TForm& form) {
    return WindowOf(&form.Native());
}

int AttentionRequests(const TForm& form) {
    return static_cast<const TQtForm&>(form.Native()).AttentionRequests();
}

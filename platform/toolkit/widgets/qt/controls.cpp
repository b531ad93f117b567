// The button, the single-line edit and the label on Qt.
#include "platform/toolkit/widgets/button.h"
#include "platform/toolkit/widgets/edit.h"
#include "platform/toolkit/widgets/label.h"
#include "platform/toolkit/widgets/qt/qt_control.h"
#include "platform/toolkit/widgets/qt/qt_text.h"

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
class TQtButton : public TQtControl<TNativeTextControl> {
public:
    // The connection lives as long as the push button and holds only a reference, so the TButton
    // must still exist whenever a click can arrive.
    explicit TQtButton(TButton& button) : TQtControl(new QPushButton) {
        QObject::connect(Button(), &QPushButton::clicked, [&button] { button.Click(); });
    }
    QPushButton* Button() const { return static_cast<QPushButton*>(Widget()); }
    std::string Text() const override { return FromQString(Button()->text()); }
    // Qt reads an ampersand as marking the shortcut letter: "&Open" shows Open and answers to
    // Alt+O, and Text still returns the ampersand.
    void SetText(const std::string& text) override { Button()->setText(ToQString(text)); }
};
} // namespace

std::unique_ptr<TNativeTextControl> CreateNativeButton(TButton& button) {
    return std::make_unique<TQtButton>(button);
}

namespace {
// Tells the edit when the focus moves on within the window; a window losing the focus as a
// whole (another window, a menu) is no leaving.
class TLineEdit : public QLineEdit {
public:
    // The TEdit is still under construction when its native part is made, so the reference is only
    // stored here and first used on a focus change.
    explicit TLineEdit(TEdit& edit) : FEdit(edit) {}

protected:
    void focusOutEvent(QFocusEvent* event) override {
        // Qt finishes its own handling first, so an OnExit handler that reads or changes the text
        // meets an edit already done with losing the focus.
        QLineEdit::focusOutEvent(event);
        if (event->reason() != Qt::ActiveWindowFocusReason &&
            event->reason() != Qt::PopupFocusReason)
            FEdit.Exited();
    }

private:
    TEdit& FEdit;
};

class TQtEdit : public TQtControl<TNativeEdit> {
public:
    explicit TQtEdit(TEdit& edit) : TQtControl(new TLineEdit(edit)) {}
    QLineEdit* Editor() const { return static_cast<QLineEdit*>(Widget()); }
    std::string Text() const override { return FromQString(Editor()->text()); }
    void SetText(const std::string& text) override { Editor()->setText(ToQString(text)); }
    void SelectAll() override { Editor()->selectAll(); }
};
} // namespace

std::unique_ptr<TNativeEdit> CreateNativeEdit(TEdit& edit) {
    return std::make_unique<TQtEdit>(edit);
}

namespace {
class TQtLabel : public TQtControl<TNativeLabel> {
public:
    TQtLabel() : TQtControl(new QLabel) {}
    QLabel* Label() const { return static_cast<QLabel*>(Widget()); }
    std::string Text() const override { return FromQString(Label()->text()); }
    void SetText(const std::string& text) override { Label()->setText(ToQString(text)); }
    // The size hint depends on the current text and font, so it has to be asked for again after
    // either changes.
    TSize TextSize() const override {
        const QSize size = Label()->sizeHint();
        return {size.width(), size.height()};
    }
};
} // namespace

std::unique_ptr<TNativeLabel> CreateNativeLabel(TLabel&) {
    return std::make_unique<TQtLabel>();
}

// Checked at run time: a native part that is not a TQtWidget makes the reference cast throw
// std::bad_cast rather than yield a wrong pointer.
QWidget* NativeWidget(const TControl& control) {
    return dynamic_cast<const TQtWidget&>(control.Native()).Widget();
}
// Unchecked, but CreateNativeButton makes only push buttons, which are abstract buttons.
QAbstractButton* NativeButton(const TButton& button) {
    return static_cast<QAbstractButton*>(NativeWidget(button));
}
QLineEdit* NativeEditor(const TEdit& edit) {
    return static_cast<QLineEdit*>(NativeWidget(edit));
}
QLabel* NativeLabel(const TLabel& label) {
    return static_cast<QLabel*>(NativeWidget(label));
}

// The Qt objects behind the toolkit's forms and controls, for tests, screenshots and benchmarks
// that look at what Qt shows or drive it as a user would.
#pragma once

#include <QWidget>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class TButton;
class TControl;
class TEdit;
class TForm;
class TLabel;
class TMemo;
class TRadioGroup;

// What a native part of this backend is: a control's widget.
class TQtWidget {
public:
    virtual ~TQtWidget() = default;
    virtual QWidget* Widget() const = 0;
};

QWidget* NativeWindow(const TForm& form);
// How often the form asked the system for the user's attention.
int AttentionRequests(const TForm& form);
QWidget* NativeWidget(const TControl& control);
QAbstractButton* NativeButton(const TButton& button);
QLineEdit* NativeEditor(const TEdit& edit);
QPlainTextEdit* NativeEditor(const TMemo& memo);
QLabel* NativeLabel(const TLabel& label);
QRadioButton* NativeItem(const TRadioGroup& group, int index);

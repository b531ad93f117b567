// The part every Qt control shares: one widget, placed in its form's window.
#pragma once

#include "platform/toolkit/widgets/backend.h"
#include "platform/toolkit/widgets/qt/native.h"

#include <memory>

QWidget* WindowOf(TNativeForm* form);

template <typename TInterface> class TQtControl : public TInterface, public TQtWidget {
public:
    // Takes ownership of widget.
    explicit TQtControl(QWidget* widget) : FWidget(widget) {}
    ~TQtControl() override { delete FWidget; }

    QWidget* Widget() const override { return FWidget; }

    void SetParent(TNativeForm* form) override { FWidget->setParent(WindowOf(form)); }
    void Place(const TBounds& b) override {
        FWidget->setGeometry(b.Left, b.Top, b.Width, b.Height);
    }
    // A widget without a parent would be a window of its own.
    void SetVisible(bool visible) override {
        if (FWidget->parentWidget() != nullptr) FWidget->setVisible(visible);
    }
    void SetEnabled(bool enabled) override { FWidget->setEnabled(enabled); }
    void SetFocus() override { FWidget->setFocus(Qt::TabFocusReason); }
    // Within its window, also while the window is not the active one.
    bool Focused() const override {
        const QWidget* focus = FWidget->window()->focusWidget();
        return focus != nullptr && (focus == FWidget || FWidget->isAncestorOf(focus));
    }

private:
    QWidget* FWidget;
};

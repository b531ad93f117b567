#include "platform/toolkit/widgets/label.h"

#include "platform/toolkit/widgets/qt_text.h"

#include <QEvent>
#include <QLabel>

#include <functional>

namespace {
// A label that reports when the font it is drawn in changes, also by inheriting it.
class TAutoSizeLabel : public QLabel {
public:
    explicit TAutoSizeLabel(std::function<void()> fontChanged)
        : FFontChanged(std::move(fontChanged)) {}

protected:
    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange) FFontChanged();
    }

private:
    std::function<void()> FFontChanged;
};
} // namespace

TLabel::TLabel(TComponent* AOwner)
    : TControl(AOwner, new TAutoSizeLabel([this] { AdjustSize(); }), false) {}

QLabel* TLabel::Label() const {
    return static_cast<QLabel*>(Widget());
}

std::string TLabel::Caption() const {
    return FromQString(Label()->text());
}

void TLabel::SetCaption(const std::string& caption) {
    Label()->setText(ToQString(caption));
    AdjustSize();
}

void TLabel::AdjustSize() {
    const QSize size = Label()->sizeHint();
    SetBounds(Left(), Top(), size.width(), size.height());
}

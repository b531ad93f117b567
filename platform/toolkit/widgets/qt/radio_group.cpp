#include "platform/toolkit/widgets/radio_group.h"

#include "platform/toolkit/widgets/qt/qt_control.h"
#include "platform/toolkit/widgets/qt/qt_text.h"

#include <QGroupBox>
#include <QRadioButton>

#include <functional>
#include <vector>

namespace {
// A group box that places its buttons again whenever its size changes.
class TRadioGroupBox : public QGroupBox {
public:
    explicit TRadioGroupBox(std::function<void()> arrange) : FArrange(std::move(arrange)) {
        // Opaque, so that what lies beneath the group shows only while the group is hidden.
        setAutoFillBackground(true);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QGroupBox::resizeEvent(event);
        FArrange();
    }

private:
    std::function<void()> FArrange;
};

// Room kept free around the buttons: left of the first column, at the right and the bottom.
constexpr int SideMargin = 8;
constexpr int EdgeMargin = 2;

class TQtRadioGroup : public TQtControl<TNativeRadioGroup> {
public:
    explicit TQtRadioGroup(TRadioGroup& group)
        : TQtControl(new TRadioGroupBox([this] { Arrange(); })), FGroup(group) {}
    QGroupBox* Box() const { return static_cast<QGroupBox*>(Widget()); }

    std::string Caption() const override { return FromQString(Box()->title()); }
    void SetCaption(const std::string& caption) override {
        Box()->setTitle(ToQString(caption));
        Arrange();
    }

    void SetItems(const std::vector<std::string>& items) override {
        for (QRadioButton* button : FButtons)
            delete button;
        FButtons.clear();
        for (const auto& item : items) {
            auto* button = new QRadioButton(ToQString(item), Box());
            const int index = static_cast<int>(FButtons.size());
            // A click only: a choice made by the program is the shared part's own.
            QObject::connect(button, &QRadioButton::clicked, Box(),
                             [this, index] { FGroup.ItemClicked(index); });
            button->show();
            FButtons.push_back(button);
        }
        Arrange();
    }

    void SetChecked(int index) override {
        if (index >= 0) {
            FButtons.at(static_cast<std::size_t>(index))->setChecked(true);
            return;
        }
        // Exclusive buttons refuse to clear their choice directly.
        for (QRadioButton* button : FButtons) {
            button->setAutoExclusive(false);
            button->setChecked(false);
            button->setAutoExclusive(true);
        }
    }

    void FocusItem(int index) override { Item(index)->setFocus(Qt::TabFocusReason); }

    QRadioButton* Item(int index) const { return FButtons.at(static_cast<std::size_t>(index)); }

    void Arrange() override {
        if (FButtons.empty()) return;
        // The title line is kept even when the title is empty, as the VCL group box does.
        const int titleHeight = Box()->fontMetrics().height();
        const QRect area =
            Box()->rect().adjusted(SideMargin, titleHeight, -EdgeMargin, -EdgeMargin);
        const int count = static_cast<int>(FButtons.size());
        const int columns = FGroup.Columns();
        const int rows = (count + columns - 1) / columns;
        const int width = area.width() / columns;
        const int height = area.height() / rows;
        // Items fill the first column top to bottom, then the next.
        for (int i = 0; i < count; ++i)
            FButtons[static_cast<std::size_t>(i)]->setGeometry(
                area.left() + (i / rows) * width, area.top() + (i % rows) * height, width, height);
    }

private:
    TRadioGroup& FGroup;
    std::vector<QRadioButton*> FButtons;
};
} // namespace

std::unique_ptr<TNativeRadioGroup> CreateNativeRadioGroup(TRadioGroup& group) {
    return std::make_unique<TQtRadioGroup>(group);
}

QRadioButton* NativeItem(const TRadioGroup& group, int index) {
    return dynamic_cast<const TQtRadioGroup&>(group.Native()).Item(index);
}

#include "platform/toolkit/widgets/radio_group.h"

#include "platform/toolkit/widgets/form.h"
#include "platform/toolkit/widgets/qt_text.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>

#include <algorithm>
#include <functional>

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
} // namespace

TRadioGroup::TRadioGroup(TComponent* AOwner)
    : TControl(AOwner, new TRadioGroupBox([this] { ArrangeButtons(); }), true),
      FGroup(new QButtonGroup(Widget())) {
    QObject::connect(FGroup, &QButtonGroup::idToggled, Widget(), [this](int, bool checked) {
        if (checked && OnClick) OnClick(this);
    });
}

QGroupBox* TRadioGroup::Box() const {
    return static_cast<QGroupBox*>(Widget());
}

std::string TRadioGroup::Caption() const {
    return FromQString(Box()->title());
}
void TRadioGroup::SetCaption(const std::string& caption) {
    Box()->setTitle(ToQString(caption));
    ArrangeButtons();
}

std::vector<std::string> TRadioGroup::Items() const {
    std::vector<std::string> items;
    for (QAbstractButton* button : FGroup->buttons())
        items.push_back(FromQString(button->text()));
    return items;
}

void TRadioGroup::SetItems(const std::vector<std::string>& items) {
    for (QAbstractButton* button : FGroup->buttons())
        delete button;
    int id = 0;
    for (const auto& item : items) {
        auto* button = new QRadioButton(ToQString(item), Box());
        FGroup->addButton(button, id++);
        button->show();
    }
    ArrangeButtons();
    if (Parent()) Parent()->UpdateTabOrder();
}

void TRadioGroup::SetColumns(int columns) {
    FColumns = std::max(columns, 1);
    ArrangeButtons();
}

int TRadioGroup::ItemIndex() const {
    return FGroup->checkedId();
}

void TRadioGroup::SetItemIndex(int index) {
    if (QAbstractButton* button = FGroup->button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group refuses to clear its choice directly.
    if (QAbstractButton* checked = FGroup->checkedButton()) {
        FGroup->setExclusive(false);
        checked->setChecked(false);
        FGroup->setExclusive(true);
    }
}

QRadioButton* TRadioGroup::Button(int index) const {
    return static_cast<QRadioButton*>(FGroup->button(index));
}

std::vector<QWidget*> TRadioGroup::FocusWidgets() const {
    std::vector<QWidget*> widgets;
    for (QAbstractButton* button : FGroup->buttons())
        widgets.push_back(button);
    return widgets;
}

void TRadioGroup::ArrangeButtons() {
    const auto buttons = FGroup->buttons();
    if (buttons.isEmpty()) return;
    // The title line is kept even when the title is empty, as the VCL group box does.
    const int titleHeight = Box()->fontMetrics().height();
    const QRect area = Box()->rect().adjusted(SideMargin, titleHeight, -EdgeMargin, -EdgeMargin);
    const int count = static_cast<int>(buttons.size());
    const int rows = (count + FColumns - 1) / FColumns;
    const int width = area.width() / FColumns;
    const int height = area.height() / rows;
    // Items fill the first column top to bottom, then the next.
    for (int i = 0; i < count; ++i)
        buttons[i]->setGeometry(area.left() + (i / rows) * width, area.top() + (i % rows) * height,
                                width, height);
}

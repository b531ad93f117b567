#include "platform/toolkit/widgets/form.h"

#include "platform/toolkit/widgets/control.h"
#include "platform/toolkit/widgets/form_window.h"
#include "platform/toolkit/widgets/qt_text.h"

#include <QFontDatabase>
#include <QPalette>

#include <algorithm>
#include <cstdlib>
#include <iterator>

TForm::TForm(TComponent* AOwner) : TComponent(AOwner), FWindow(new TFormWindow(this)) {
    // Forms wear the colour of buttons, as they do in the VCL.
    QPalette palette = FWindow->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    FWindow->setPalette(palette);
    FWindow->setAutoFillBackground(true);
}

TForm::~TForm() {
    // Components first: their widgets live inside the window.
    while (ComponentCount() > 0)
        delete Components(ComponentCount() - 1);
    delete FWindow;
}

std::string TForm::Caption() const {
    return FromQString(FWindow->windowTitle());
}
void TForm::SetCaption(const std::string& caption) {
    FWindow->setWindowTitle(ToQString(caption));
}

int TForm::Left() const {
    return FWindow->frameGeometry().x();
}
int TForm::Top() const {
    return FWindow->frameGeometry().y();
}
void TForm::SetLeft(int left) {
    FWindow->move(left, Top());
}
void TForm::SetTop(int top) {
    FWindow->move(Left(), top);
}
int TForm::Width() const {
    return FWindow->frameGeometry().width();
}
int TForm::Height() const {
    return FWindow->frameGeometry().height();
}
int TForm::ClientWidth() const {
    return FWindow->width();
}
int TForm::ClientHeight() const {
    return FWindow->height();
}
void TForm::SetClientWidth(int width) {
    FWindow->resize(width, ClientHeight());
}
void TForm::SetClientHeight(int height) {
    FWindow->resize(ClientWidth(), height);
}

void TForm::SetFont(const TFont& font) {
    FFont = font;
    QString family = ToQString(font.Name);
    if (!QFontDatabase::families().contains(family))
        family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    QFont qtFont(family);
    qtFont.setStyleHint(QFont::SansSerif);
    qtFont.setPixelSize(std::abs(font.Height));
    FWindow->setFont(qtFont);
}

void TForm::Show() {
    FWindow->show();
}
void TForm::Close() {
    FWindow->close();
}

QWidget* TForm::Widget() const {
    return FWindow;
}

void TForm::InsertControl(TControl* control) {
    FControls.push_back(control);
    FWindow->WatchDrops(control->Widget());
    UpdateTabOrder();
}

void TForm::RemoveControl(TControl* control) {
    std::erase(FControls, control);
}

void TForm::UpdateTabOrder() {
    std::vector<TControl*> stops;
    std::copy_if(FControls.begin(), FControls.end(), std::back_inserter(stops),
                 [](const TControl* control) { return control->TabStop(); });
    std::stable_sort(stops.begin(), stops.end(), [](const TControl* a, const TControl* b) {
        return a->TabOrder() < b->TabOrder();
    });
    QWidget* previous = nullptr;
    for (const TControl* control : stops) {
        for (QWidget* widget : control->FocusWidgets()) {
            if (previous) QWidget::setTabOrder(previous, widget);
            previous = widget;
        }
    }
}

void TForm::WindowResized() {
    for (TControl* control : FControls)
        control->ParentResized(ClientWidth(), ClientHeight());
}

void TForm::WindowClosed() {
    if (FOnWindowClosed) FOnWindowClosed();
}

void TForm::FileDropped(const std::string& fileName) {
    if (OnDropFile) OnDropFile(this, fileName);
}

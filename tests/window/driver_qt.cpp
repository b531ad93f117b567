// The window tests' driver on Qt, drawing offscreen.
#include "platform/toolkit/widgets/label.h"
#include "platform/toolkit/widgets/qt/native.h"
#include "tests/support/processes.h"
#include "tests/tool/support/fixtures.h"
#include "tests/window/window_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDropEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QUrl>

#include <cstdlib>
#include <memory>

namespace {
// Drives and inspects the toolkit's forms through the Qt widgets behind them. Each helper takes a
// toolkit control or form, reaches its widget through the toolkit's native accessors, then sends
// it an event or reads its state back as toolkit types and plain strings. Key input goes to
// whichever widget holds the focus, so a form must be shown and active before keys are pressed.
// The two box helpers start a timer before a call that blocks in a modal box, and the timer
// answers the box from inside its own event loop.
const QWidget* WidgetOf(const TControl& control) {
    return NativeWidget(control);
}

// Focus and hits often land on an inner widget, such as a memo's viewport, so a control also
// answers for the widgets inside it. The first match in component order wins; a null widget, or
// one that no control holds, gives "".
std::string NameHolding(const TForm& form, const QWidget* widget) {
    for (int i = 0; i < form.ComponentCount() && widget != nullptr; ++i) {
        auto* control = dynamic_cast<TControl*>(form.Components(i));
        if (control && (WidgetOf(*control) == widget || WidgetOf(*control)->isAncestorOf(widget)))
            return control->Name;
    }
    return "";
}

// Measured from the top-level window's corner, so the result does not depend on where the window
// stands on the screen.
QRect RectInWindow(const QWidget* widget) {
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

TBounds BoundsOf(const QRect& rect) {
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

// Qt has a key of its own for Shift+Tab, so the shift state picks between two codes. Keys outside
// the list are cast as they are, which holds where both sides use one code: 'A' is 0x41 in Qt too.
Qt::Key QtKey(TKey key, TShiftState shift) {
    switch (key) {
    case vkTab:
        return shift & ssShift ? Qt::Key_Backtab : Qt::Key_Tab;
    case vkReturn:
        return Qt::Key_Return;
    case vkLeft:
        return Qt::Key_Left;
    case vkUp:
        return Qt::Key_Up;
    case vkRight:
        return Qt::Key_Right;
    case vkDown:
        return Qt::Key_Down;
    default:
        return static_cast<Qt::Key>(key);
    }
}

// The application has no focus widget while none of its windows is active; keys then go to the
// form's window.
QWidget* FocusOr(const TForm& form) {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr ? focus : NativeWindow(form);
}
} // namespace

void PrepareWindowSystem() {
    // Qt reads this variable when the QApplication is constructed, so the call has to come before
    // that. The 1 replaces a value already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    return QTest::qWaitFor(done, static_cast<int>(timeout.count()));
}

// Both waits are needed: a window can be exposed without being active, and until it is active the
// focus helpers find no focused widget in it.
bool ShowActive(TForm& form) {
    form.Show();
    QApplication::setActiveWindow(NativeWindow(form));
    return QTest::qWaitForWindowExposed(NativeWindow(form)) &&
           QTest::qWaitForWindowActive(NativeWindow(form));
}

void Click(const TButton& button) {
    QTest::mouseClick(NativeButton(button), Qt::LeftButton);
}

void ClickItem(const TRadioGroup& group, int index) {
    // A radio button takes clicks on its indicator and text, not on the blank space to their
    // right, so the click lands near the left edge instead of at the centre of a wide item.
    QTest::mouseClick(NativeItem(group, index), Qt::LeftButton, {}, QPoint(5, 5));
}

void PressKey(TForm& form, TKey key, TShiftState shift) {
    Qt::KeyboardModifiers modifiers;
    if (shift & ssShift) modifiers |= Qt::ShiftModifier;
    if (shift & ssCtrl) modifiers |= Qt::ControlModifier;
    if (shift & ssAlt) modifiers |= Qt::AltModifier;
    QTest::keyClick(FocusOr(form), QtKey(key, shift), modifiers);
}

// The text is split into code points, not UTF-16 units, so a character that needs a surrogate pair
// arrives in one event. The focus is looked up anew for each character, in case the one before
// moved it.
void Type(TForm& form, const std::string& text) {
    // QTest types Latin-1 alone; other characters come as an input method hands them over.
    for (char32_t c : QString::fromStdString(text).toUcs4()) {
        const QString typed = QString::fromUcs4(&c, 1);
        if (c < 0x80) {
            QTest::keyClicks(FocusOr(form), typed);
            continue;
        }
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent key(type, Qt::Key_unknown, Qt::NoModifier, typed);
            QApplication::sendEvent(FocusOr(form), &key);
        }
    }
}

std::string FocusedName(const TForm& form) {
    return NameHolding(form, QApplication::focusWidget());
}

// Expects a line edit or a memo. Qt separates the lines of a memo's selection with U+2029, which
// is turned into '\n' so that results compare with plain strings.
std::string SelectedText(const TControl& control) {
    if (auto* edit = qobject_cast<const QLineEdit*>(WidgetOf(control)))
        return edit->selectedText().toStdString();
    auto* memo = qobject_cast<const QPlainTextEdit*>(WidgetOf(control));
    return memo->textCursor().selectedText().replace(QChar::ParagraphSeparator, '\n').toStdString();
}

void CaretToEnd(const TControl& control) {
    if (auto* edit = qobject_cast<QLineEdit*>(NativeWidget(control)))
        edit->end(false);
    else
        qobject_cast<QPlainTextEdit*>(NativeWidget(control))->moveCursor(QTextCursor::End);
}

// Qt gives a drop to a widget that has accepted the drag's enter, so a refused enter ends the
// attempt with false. A memo takes drops on its viewport, not on its frame; a null target means
// the window itself. Both events only point to the mime data, which must outlive them.
bool DropFiles(TForm& form, const TControl* target, const std::vector<std::string>& files) {
    QWidget* widget = NativeWindow(form);
    if (auto* memo = dynamic_cast<const TMemo*>(target))
        widget = NativeEditor(*memo)->viewport();
    else if (target != nullptr)
        widget = NativeWidget(*target);
    QMimeData mime;
    QList<QUrl> urls;
    for (const std::string& file : files)
        urls << QUrl::fromLocalFile(QString::fromStdString(file));
    mime.setUrls(urls);
    const QPoint at = widget->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    return drop.isAccepted();
}

TBounds ShownBounds(const TControl& control) {
    return BoundsOf(RectInWindow(WidgetOf(control)));
}

TBounds ShownItemBounds(const TRadioGroup& group, int index) {
    return BoundsOf(RectInWindow(NativeItem(group, index)));
}

// Qt also reports a widget as disabled when one of its parents is.
bool ItemShownEnabled(const TRadioGroup& group, int index) {
    return NativeItem(group, index)->isEnabled();
}

bool ItemShownChecked(const TRadioGroup& group, int index) {
    return NativeItem(group, index)->isChecked();
}

// Asks which child lies on top at the control's centre. Another control's name means that this one
// is covered there; "" means that nothing but the window was hit.
std::string NameShownAt(const TForm& form, const TControl& control) {
    const QPoint center = RectInWindow(WidgetOf(control)).center();
    return NameHolding(form, NativeWindow(form)->childAt(center));
}

// The control must be a label, as the cast is unchecked. Text that needs 120 pixels in a label
// with 119 inside its margins gives false.
bool WholeTextShown(const TControl& label) {
    const QLabel* shown = NativeLabel(static_cast<const TLabel&>(label));
    const QSize needed = shown->fontMetrics().size(0, shown->text());
    return shown->contentsRect().width() >= needed.width() &&
           shown->contentsRect().height() >= needed.height();
}

bool FormWearsButtonFace(const TForm& form) {
    const QPalette palette = NativeWindow(form)->palette();
    return palette.color(QPalette::Window) == palette.color(QPalette::Button);
}

// A ratio of 1.25 gives 125.
int ScalePercent(const TForm& form) {
    return static_cast<int>(NativeWindow(form)->devicePixelRatioF() * 100);
}

// Heights are negative pixel sizes here: a 13 pixel font reads as -13. A font set in points has a
// pixelSize of -1 and would read as 1.
TFont ShownFont(const TControl& control) {
    const QFont font = WidgetOf(control)->font();
    return {font.family().toStdString(), -font.pixelSize()};
}

TFont SystemFontFor(const TFont& designed) {
    const QString family = QString::fromStdString(designed.Name);
    if (QFontDatabase::families().contains(family)) return designed;
    return {QFontDatabase::systemFont(QFontDatabase::GeneralFont).family().toStdString(),
            designed.Height};
}

std::string ShownText(const TMemo& memo) {
    return NativeEditor(memo)->toPlainText().toStdString();
}

bool BothScrollBarsShown(const TMemo& memo) {
    const QPlainTextEdit* view = NativeEditor(memo);
    return view->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn &&
           view->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
}

bool Wraps(const TMemo& memo) {
    return NativeEditor(memo)->lineWrapMode() != QPlainTextEdit::NoWrap;
}

bool ReadOnly(const TMemo& memo) {
    return NativeEditor(memo)->isReadOnly();
}

// Text that fits leaves the bar's range empty, with value and maximum equal, and so counts as
// being at the newest line.
bool AtNewest(const TMemo& memo) {
    const QScrollBar* bar = NativeEditor(memo)->verticalScrollBar();
    return bar->value() == bar->maximum();
}

// The probe lies just inside the viewport's corner, within the first line. A block is a whole
// paragraph, so a wrapped line would give all of its paragraph.
std::string TopLineShown(const TMemo& memo) {
    return NativeEditor(memo)->cursorForPosition(QPoint(4, 4)).block().text().toStdString();
}

void ScrollToLine(TMemo& memo, int line) {
    // The bar of a QPlainTextEdit counts lines, not pixels, so a line number serves as its value;
    // Qt clamps it to the range.
    NativeEditor(memo)->verticalScrollBar()->setValue(line);
}

bool NewestLineShownFromItsStart(const TMemo& memo) {
    const QPlainTextEdit* view = NativeEditor(memo);
    // Probes just above the lower edge: in a viewport 200 pixels high, at y = 196.
    const QPoint bottomLeft(4, view->viewport()->height() - 4);
    return view->horizontalScrollBar()->value() == 0 &&
           view->cursorForPosition(bottomLeft).block() == view->document()->lastBlock();
}

// The count starts at zero here and is shared by the slot and the returned function, so it
// outlives this call.
std::function<int()> CountViewChanges(const TMemo& memo) {
    auto count = std::make_shared<int>(0);
    auto connection = std::make_shared<QMetaObject::Connection>(
        QObject::connect(NativeEditor(memo), &QPlainTextEdit::textChanged, [count] { ++*count; }));
    return [count, connection] { return *count; };
}

// `show` normally blocks until the box closes, so the timer has to be running first. The wait
// afterwards serves a box that opens without blocking; if none appears before the timeout, the
// result is empty.
std::optional<TBoxSeen> ErrorBoxShownBy(const std::function<void()>& show) {
    std::optional<TBoxSeen> seen;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seen = TBoxSeen{box->icon() == QMessageBox::Critical, box->windowTitle().toStdString(),
                        box->text().toStdString()};
        box->accept();
    });
    closer.start(10);
    show();
    PumpUntil([&seen] { return seen.has_value(); });
    return seen;
}

// `ask` must block until the box is answered, as nothing waits after it. Without `yes` the box
// gets the Return key, so its default button decides the answer.
std::optional<TQuestionSeen> QuestionBoxAnsweredBy(const std::function<void()>& ask, bool yes) {
    std::optional<TQuestionSeen> seen;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || seen) return;
        seen = TQuestionSeen{box->icon() == QMessageBox::Question, box->windowTitle().toStdString(),
                             box->text().toStdString()};
        if (yes)
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        else
            QTest::keyClick(box, Qt::Key_Return);
    });
    answerer.start(10);
    ask();
    return seen;
}

void ResizeAsTheUserDoes(TForm& form, int clientWidth, int clientHeight) {
    NativeWindow(form)->resize(clientWidth, clientHeight);
}

// The window lives as long as the returned pointer, so the caller has to hold it. Null means that
// it never became active.
std::shared_ptr<void> AnotherWindowInFront() {
    auto other = std::make_shared<QWidget>();
    other->resize(100, 100);
    other->show();
    QApplication::setActiveWindow(other.get());
    if (!QTest::qWaitForWindowActive(other.get())) return nullptr;
    return other;
}

int TimesAttentionAsked(const TForm& form) {
    return AttentionRequests(form);
}

std::string ToolStandInPath() {
    return QUORPEL_TOOL_STAND_IN_PATH;
}

std::string ToolFileName() {
    return "quorpel";
}

#ifdef QUORPEL_TOOL_PATH
std::string RealToolPath() {
    return QUORPEL_TOOL_PATH;
}

std::string ToolFixture(const std::string& name) {
    return tooltest::Fixture(name);
}
#endif

bool ProcessEnded(long pid) {
    return testsupport::ProcessEnded(static_cast<pid_t>(pid));
}

bool NoChildrenLeft() {
    return testsupport::NoChildrenLeft();
}

bool LoopServesEvents() {
    bool served = false;
    // A zero timer fires once the event loop turns, so `served` turning true shows that events are
    // being handled.
    QTimer::singleShot(0, [&served] { served = true; });
    return PumpUntil([&served] { return served; }, std::chrono::seconds(10));
}

/*
 * Turns Qt events into calls on the TForm. Resizing and closing arrive through the window's own
 * handlers; keys and drags go through eventFilter, which the constructor installs on the window
 * itself and which then spreads to children as they are added. A true result from the filter ends
 * the delivery of an event; otherwise the widget it was aimed at handles it as usual.
 */
#include "platform/toolkit/widgets/qt/form_window.h"

#include "platform/toolkit/widgets/form.h"
#include "platform/toolkit/widgets/qt/qt_text.h"

#include <QChildEvent>
#include <QCloseEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {
// The files a drag carries; anything but a local file stands as an empty name.
std::vector<std::string> DraggedFiles(const QMimeData* data) {
    // One entry per URL, in order: a local file followed by a web address gives two names, the
    // second empty. A drag without URLs gives an empty list.
    std::vector<std::string> names;
    if (data == nullptr || !data->hasUrls()) return names;
    for (const QUrl& url : data->urls())
        names.push_back(url.isLocalFile() ? FromQString(url.toLocalFile()) : std::string());
    return names;
}

// Keys outside this list give nullopt and go to the focused widget without the form being asked.
// Other modifiers are dropped, so an arrow on the numeric keypad still arrives with an empty shift
// state.
std::optional<std::pair<TKey, TShiftState>> ToolkitKey(const QKeyEvent& event) {
    TShiftState shift = 0;
    if (event.modifiers() & Qt::ShiftModifier) shift |= ssShift;
    if (event.modifiers() & Qt::ControlModifier) shift |= ssCtrl;
    if (event.modifiers() & Qt::AltModifier) shift |= ssAlt;
    switch (event.key()) {
    case Qt::Key_Tab:
        return std::pair{vkTab, shift};
    // Qt reports Shift+Tab as a key of its own; it becomes Tab again, with ssShift set even if the
    // event's modifiers lack it.
    case Qt::Key_Backtab:
        return std::pair{vkTab, static_cast<TShiftState>(shift | ssShift)};
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return std::pair{vkReturn, shift};
    case Qt::Key_Left:
        return std::pair{vkLeft, shift};
    case Qt::Key_Up:
        return std::pair{vkUp, shift};
    case Qt::Key_Right:
        return std::pair{vkRight, shift};
    case Qt::Key_Down:
        return std::pair{vkDown, shift};
    case Qt::Key_A:
        return std::pair{vkA, shift};
    default:
        return std::nullopt;
    }
}
} // namespace

TFormWindow::TFormWindow(TForm& form) : FForm(form) {
    setAcceptDrops(true);
    installEventFilter(this);
}

void TFormWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FForm.Resized();
}

void TFormWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // The form hears of a close only once the event stands accepted; an ignored close leaves the
    // window open.
    if (event->isAccepted()) FForm.Closed();
}

bool TFormWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ChildAdded: {
        // Controls and their parts, whenever they come.
        QObject* child = static_cast<QChildEvent*>(event)->child();
        // The child now reports its own ChildAdded events here as well, so parts created later are
        // caught. The loop below covers those it already has. Installing the filter twice on an
        // object does not make it run twice.
        child->installEventFilter(this);
        for (QObject* part : child->findChildren<QObject*>())
            part->installEventFilter(this);
        break;
    }
    case QEvent::KeyPress: {
        const auto key = ToolkitKey(*static_cast<QKeyEvent*>(event));
        // The form comes first: a key it takes never reaches the control.
        if (key && FForm.KeyDown(key->first, key->second)) return true;
        break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!FForm.AcceptsDrop(DraggedFiles(drag->mimeData()))) break;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // A drop the form refuses falls through to the widget under the pointer.
        if (!FForm.AcceptsDrop(DraggedFiles(drop->mimeData()))) break;
        drop->acceptProposedAction();
        FForm.DropFiles(DraggedFiles(drop->mimeData()));
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

/*
 * Turns Qt window events into calls on the form. One event filter, installed on the window itself
 * and on widgets given to WatchDrops, handles file drags before their targets do, so a file
 * dropped on a child reaches the form as well.
 */
#include "platform/toolkit/widgets/form_window.h"

#include "platform/toolkit/widgets/form.h"
#include "platform/toolkit/widgets/qt_text.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace {
// The one local file a drag carries, or an empty string.
QString SingleDroppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return {};
    const auto urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
    QString path = urls.front().toLocalFile();
    return QFileInfo(path).isDir() ? QString() : path;
}
} // namespace

TFormWindow::TFormWindow(TForm* form) : FForm(form) {
    setAcceptDrops(true);
    installEventFilter(this);
}

void TFormWindow::WatchDrops(QWidget* widget) {
    widget->installEventFilter(this);
    // findChildren searches all levels, but finds only widgets present now; children added later
    // need another call.
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->installEventFilter(this);
}

void TFormWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FForm->WindowResized();
}

void TFormWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // A refused close leaves the window open, so the form hears nothing of it.
    if (event->isAccepted()) FForm->WindowClosed();
}

bool TFormWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Qt derives QDragEnterEvent from QDragMoveEvent, so this cast fits both cases.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // Other drags go on to the watched widget, which may still take text.
        if (SingleDroppedFile(drag->mimeData()).isEmpty()) break;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        QString path = SingleDroppedFile(drop->mimeData());
        if (path.isEmpty()) break;
        drop->acceptProposedAction();
        FForm->FileDropped(FromQString(path));
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// The Qt window behind a form: it reports resizing, closing and dropped files to the form, also
// files dropped onto a control that would otherwise take them as text.
#pragma once

#include <QWidget>

class TForm;

class TFormWindow : public QWidget {
public:
    explicit TFormWindow(TForm* form);

    // Lets this window see drops aimed at widget and its descendants.
    void WatchDrops(QWidget* widget);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TForm* FForm;
};

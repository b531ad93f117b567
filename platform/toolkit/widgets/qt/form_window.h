// The Qt window behind a form: it reports resizing, closing, keys and dropped files to the form,
// also keys and drops aimed at its controls, which would otherwise take them themselves.
#pragma once

#include <QWidget>

class TForm;

class TFormWindow : public QWidget {
public:
    explicit TFormWindow(TForm& form);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TForm& FForm;
};

#pragma once
// The M-Bus frames tool: the user ticks any of the 24 answer frames of the
// product, reads them into one reading shown as a page with foldable frames,
// prints and saves it; and switches the product between its standard and its
// KT20 / KT315 frame mode. The reading is printed from a second browser that
// is never shown and holds the printer page.
#include <QDialog>
#include <memory>

namespace Ui { class TFormMBusFramesTool; }
class QAction;
class QMenu;
class TApplicationVariables;
class TReading;

class TFormMBusFramesTool : public QDialog {
    Q_OBJECT
public:
    // Fills the frame list from the product (its frame mode is read).
    TFormMBusFramesTool(QWidget* owner, TApplicationVariables* variables);
    ~TFormMBusFramesTool() override;

    TApplicationVariables* const Variables;
    // The last reading; none before the first read.
    std::unique_ptr<TReading> Reading;
    bool CanShow = false;
    // The frame mode read at the start (TOrvexClass::GetKT20FrameMode).
    int FrameMode = 0;

    // The menu of the reading's page, after the first read.
    QMenu* ReadingPopup;
    QAction* MnuPrint;
    QAction* MnuSave;

public slots:
    void btReadClick();
    void btChangeModeClick();
    void MnuPrintClick();
    void MnuSaveClick();
    void lblSelectAllClick();
    void lblSelectNoneClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The Abort / Ignore question of a frame that failed; true on Abort.
    bool AbortAfter(int textNumber);

    std::unique_ptr<Ui::TFormMBusFramesTool> ui_;
};

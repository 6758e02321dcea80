#pragma once
// One page that sums up the connected product: its identity, its application
// settings and its current energy, volume and clock, printed from the page's
// context menu.
#include <QByteArray>
#include <QDialog>
#include <memory>

namespace Ui { class TFormProductSummary; }

class QAction;
class QMenu;
class THTMLBaseClass;
class TApplicationVariables;

class TFormProductSummary : public QDialog {
    Q_OBJECT
public:
    // Reads the Variable (RAM) and DeviceSpecific (EEPROM) areas and shows the
    // page; CanShow stays false after a failed read.
    TFormProductSummary(QWidget* owner, TApplicationVariables* variables);
    ~TFormProductSummary() override;

    // One line: the label in orange, " : ", the value in blue, a line break;
    // both escaped for the page.
    static void WriteRow(const QString& label, const QString& value, THTMLBaseClass& page);

    bool CanShow = false;
    // The page shown.
    QByteArray Page;
    QMenu* ReadingPopup;
    QAction* MnuPrint;

public slots:
    void MnuPrintClick();

private:
    // The page's lines; false (and the error box) when an area was not read.
    bool WritePage(THTMLBaseClass& page);

    TApplicationVariables* const Variables;
    std::unique_ptr<Ui::TFormProductSummary> ui_;
};

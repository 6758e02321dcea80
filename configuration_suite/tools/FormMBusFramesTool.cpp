/*
 * Lets the user tick frames from the product's frame list. Each ticked frame is read with a select
 * followed by a read request, and all of them are collected into one TReading. That reading is
 * rendered both into the visible page browser and into a hidden one used for printing. Only a new
 * read that passes the tick check replaces the reading, and Print and Save in the page's popup
 * menu do nothing before the first. btChangeModeClick flips the product's Mbus_KT20 value in RAM
 * and EEPROM, checks it by reading it back, and closes the dialog.
 */
#include "configuration_suite/tools/FormMBusFramesTool.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>

#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/OrvexCalls.h"
#include "configuration_suite/shell/OrvexClass.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "configuration_suite/tools/Reading.h"
#include "configuration_suite/tools/SaveFileDialog.h"
#include "ui_FormMBusFramesTool.h"

namespace {

// Name of the product area that holds Mbus_KT20; btChangeModeClick reads and writes it in both RAM
// and EEPROM.
const QString Settable = QStringLiteral("Settable");

}  // namespace

// Members are initialised in header order, so ReadingPopup exists before MnuPrint and MnuSave are
// added to it; the menu is parented to the dialog.
TFormMBusFramesTool::TFormMBusFramesTool(QWidget* owner, TApplicationVariables* variables)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                         Qt::WindowCloseButtonHint),
      Variables(variables),
      ReadingPopup(new QMenu(this)),
      MnuPrint(ReadingPopup->addAction(QStringLiteral("Print"))),
      MnuSave(ReadingPopup->addAction(QStringLiteral("Save"))),
      ui_(std::make_unique<Ui::TFormMBusFramesTool>()) {
    ui_->setupUi(this);
    ReadingPopup->setObjectName(QStringLiteral("ReadingPopup"));
    MnuPrint->setObjectName(QStringLiteral("MnuPrint"));
    MnuSave->setObjectName(QStringLiteral("MnuSave"));
    // Holds the printer page; never shown.
    ui_->wbHiddenPrint->hide();
    // The reading's page view is made before the window shows: made at the
    // first read, it has the window created anew, and the window manager
    // places the new window lower.
    ui_->wbReading->View();
    ui_->BLVShadedShape1->SetShapeStyle(stBlue);
    ui_->BLVShadedShape3->SetShapeStyle(stBlue);
    ui_->BLVShadedShape4->SetShapeStyle(stBlue);

    connect(ui_->btRead, &QToolButton::clicked, this, &TFormMBusFramesTool::btReadClick);
    connect(ui_->btChangeMode, &QToolButton::clicked, this, &TFormMBusFramesTool::btChangeModeClick);
    connect(MnuPrint, &QAction::triggered, this, &TFormMBusFramesTool::MnuPrintClick);
    connect(MnuSave, &QAction::triggered, this, &TFormMBusFramesTool::MnuSaveClick);
    // The two labels act as links: eventFilter turns a left-button release on either one into
    // select all or select none.
    ui_->lblSelectAll->installEventFilter(this);
    ui_->lblSelectNone->installEventFilter(this);

    QStringList frames;
    Variables->OrvexClass->GetFrameList(frames);
    // List order is frame order: btReadClick uses an item's index as its TMBusFrames value.
    for (const QString& name : frames) ui_->clFrame->AddItem(name);
    // A FrameMode of zero keeps the label's designed text, and any other known value sets a
    // different one.
    FrameMode = Variables->OrvexClass->GetKT20FrameMode();
    if (FrameMode == TOrvexClass::KT20FrameModeUnknown) {
        // A mode not read offers no change.
        ui_->lbModeKT20->setText(LoadStr(15331));
        ui_->btChangeMode->setEnabled(false);
    } else if (FrameMode != 0) {
        ui_->lbModeKT20->setText(LoadStr(15325));
    }
    CanShow = true;
}

TFormMBusFramesTool::~TFormMBusFramesTool() = default;

bool TFormMBusFramesTool::eventFilter(QObject* watched, QEvent* event) {
    // A release, not a press, of the left button counts as a click; the event is then handed to
    // QDialog::eventFilter rather than consumed here.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == ui_->lblSelectAll) lblSelectAllClick();
        if (watched == ui_->lblSelectNone) lblSelectNoneClick();
    }
    return QDialog::eventFilter(watched, event);
}

void TFormMBusFramesTool::lblSelectAllClick() {
    ui_->clFrame->SetAllChecked(true);
}

void TFormMBusFramesTool::lblSelectNoneClick() {
    ui_->clFrame->SetAllChecked(false);
}

// Shows the message in red bold HTML with Abort and Ignore buttons; returns true only when the
// answer is mrAbort.
bool TFormMBusFramesTool::AbortAfter(int textNumber) {
    return Variables->HTMLMessageEx(QStringLiteral("<FONT color=\"clRed\"><B>") + LoadStr(textNumber) +
                                        QStringLiteral("</B></FONT>"),
                                    {mbAbort, mbIgnore}, LoadStr(1021), gtError, 0) == mrAbort;
}

void TFormMBusFramesTool::btReadClick() {
    Log(AdvLog, LogCategory::Functions, "TFormMBusFramesTool::btReadClick");
    // Pending events other than user input are handled, so the window is repainted before the
    // blocking read.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Checked before the reading is replaced: the shown, printed and saved
    // reading stay together.
    if (ui_->clFrame->Text() == QStringLiteral("[]")) {
        Variables->ErrorMessage(LoadStr(15321));
        return;
    }
    // The previous reading is dropped here. If every ticked frame fails or the user aborts, the
    // new reading, possibly with no frames, still replaces the shown and printed pages.
    Reading = std::make_unique<TReading>(Variables);
    Log(AdvLog, LogCategory::Processing, "Starting reading");
    Variables->ShowWait(LoadStr(15322), QString());
    const TOrvexCalls calls(Variables);
    // Ticked items are read in list order. The item's index serves both as the frame to select and
    // as the frame number stored with it, so the list must stay in TMBusFrames order.
    for (int i = 0; i < ui_->clFrame->count(); ++i) {
        Log(AdvLog, LogCategory::Processing, "Checking frame " + std::to_string(i));
        if (!ui_->clFrame->Checked(i)) continue;
        const QString name = ui_->clFrame->itemText(i);
        Variables->ShowWait(LoadStr(15322), name);
        Log(AdvLog, LogCategory::Processing, "Selecting frame");
        // A failed select or read asks Abort or Ignore: Abort leaves the loop, keeping the frames
        // already added; Ignore skips only this frame.
        if (calls.MBUS_SelectFrame(TMBusFrames(i)) != ERR_NOERROR) {
            if (AbortAfter(15323)) break;
            continue;
        }
        Log(AdvLog, LogCategory::Processing, "Reading frame");
        if (calls.MBUS_REQUD2() != ERR_NOERROR) {
            if (AbortAfter(15324)) break;
            continue;
        }
        Log(AdvLog, LogCategory::Processing, "Adding frame to reading");
        Reading->AddFrame(name, uint8_t(i));
    }
    Log(AdvLog, LogCategory::Processing, "Displaying reading");
    // Both pages are filled from the same reading, so printing gives what is shown; the popup menu
    // is attached only from the first read on.
    Reading->ToDisplay(ui_->wbReading);
    Reading->ToPrinter(ui_->wbHiddenPrint);
    ui_->wbReading->SetPopupMenu(ReadingPopup);
    Variables->HideWait();
    Log(AdvLog, LogCategory::Functions, "*** TFormMBusFramesTool::btReadClick end");
}

void TFormMBusFramesTool::MnuPrintClick() {
    // Prints the hidden browser, which holds the printer page built by ToPrinter.
    if (Reading) ui_->wbHiddenPrint->Print();
}

void TFormMBusFramesTool::MnuSaveClick() {
    if (!Reading) return;
    // No suffix is added: the name is used as typed.
    TSaveFileDialog saveReading(this);
    saveReading.setObjectName(QStringLiteral("saveReading"));
    saveReading.setWindowTitle(LoadStr(15328));
    saveReading.setNameFilter(LoadStr(15329));
    // If the dialog is cancelled, no file is written.
    if (saveReading.exec() != QDialog::Accepted) return;
    const QString fileName = saveReading.FilePath();
    // Only EFCreateError is caught here: it is logged and reported together with the file name,
    // and the reading stays available for another try.
    try {
        Reading->ToHTMLFile(fileName);
    } catch (const EFCreateError& error) {
        Log(AdvLog, LogCategory::Errors, "TFormMBusFramesTool::MnuSaveClick: " + std::string(error.what()));
        Variables->ErrorMessage(LoadStr(15330) + QLatin1Char('\n') + fileName);
    }
}

// Reads the Settable area from RAM and EEPROM, sets Mbus_KT20 to the other mode in both, writes
// both back, and reads again to check that both hold the new value. Every outcome, success or
// failure, ends with the dialog closing.
void TFormMBusFramesTool::btChangeModeClick() {
    Log(AdvLog, LogCategory::Processing, "Reading Settable Area");
    TOrvexClass& orvex = *Variables->OrvexClass;
    // Both reads must succeed; the EEPROM read is skipped when the RAM read fails.
    const auto readSettable = [&] {
        return orvex.ReadArea(MEM_RAM, Settable, 0) == READSTATUS_OK &&
               orvex.ReadArea(MEM_EEPROM, Settable, 0) == READSTATUS_OK;
    };
    const QString variable = QStringLiteral("Mbus_KT20");
    // The product holds the mode in RAM and in EEPROM.
    const auto holds = [&](int mode) {
        return VariantToInt(orvex.GetVariableValue(MEM_RAM, Settable, variable)) == mode &&
               VariantToInt(orvex.GetVariableValue(MEM_EEPROM, Settable, variable)) == mode;
    };
    if (!readSettable()) {
        Variables->ErrorMessage(LoadStr(1075) + QLatin1Char('\n') + LoadStr(1077));
        close();
        return;
    }
    // The new mode comes from the RAM copy alone: 0 becomes 1, and any other value, say 1 or 2,
    // becomes 0.
    const int mode = VariantToInt(orvex.GetVariableValue(MEM_RAM, Settable, variable)) == 0 ? 1 : 0;
    // The steps short-circuit: a failed RAM set skips the EEPROM set, and a failed RAM write skips
    // the EEPROM write and the read-back. Set failures and write-or-check failures report
    // different messages.
    if (!orvex.SetRAMVariableValue(Settable, variable, VARIANT::I4(mode)) ||
        !orvex.SetEEPROMVariableValue(Settable, variable, VARIANT::I4(mode)))
        Variables->ErrorMessage(LoadStr(14010));
    else if (orvex.WriteArea(MEM_RAM, Settable, 0) != WRITEAREA_OK ||
             orvex.WriteArea(MEM_EEPROM, Settable, 0) != WRITEAREA_OK || !readSettable() || !holds(mode))
        Variables->ErrorMessage(LoadStr(14013));
    else
        Variables->InfoMessage(LoadStr(15327));
    // The new mode shows when the window is opened again.
    close();
}

/*
 * Implements the calibration view on a Qt dialog and forwards its buttons to the workflow, which
 * it creates only when a driver exists for the connected product. The workflow's view calls become
 * widget changes here; Enter in either count field acts as the OK button, and every way of closing
 * goes through the workflow's Cancel.
 */
#include "configuration_suite/calibration/FormCalibration.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

#include "configuration_suite/calibration/CalibrationWorkflow.h"
#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "ui_FormCalibration.h"

TFormCalibration::TFormCalibration(QWidget* owner, TApplicationVariables* variables)
    : QDialog(owner), AppVariables(variables), ui_(std::make_unique<Ui::TFormCalibration>()) {
    ui_->setupUi(this);
    // A dialog border without title-bar buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The unlock button and both panels stay hidden until the workflow shows them.
    ui_->btUnlock->hide();
    ui_->pnlUpper->hide();
    ui_->pnlCompute->hide();
    // Digits only while typing; Ok still refuses an empty field or zero.
    const auto digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    for (QLineEdit* edit : {ui_->editBench, ui_->editProduct}) {
        edit->setValidator(digits);
        edit->installEventFilter(this);
    }
    connect(ui_->btCalibration, &QToolButton::clicked, this, &TFormCalibration::btCalibrationClick);
    connect(ui_->btOK, &QToolButton::clicked, this, &TFormCalibration::btOKClick);
    connect(ui_->btUnlock, &QToolButton::clicked, this, &TFormCalibration::btUnlockClick);
    connect(ui_->btCancel, &QToolButton::clicked, this, &TFormCalibration::btCancelClick);

    QString typeName;
    std::unique_ptr<TCalibProduct> driver = CreateCalibDriver(AppVariables, typeName);
    // Without a driver Workflow_ stays null and btCancelClick closes the window directly.
    if (!driver) return;
    Workflow_ = std::make_unique<TCalibrationWorkflow>(AppVariables, static_cast<TCalibrationView&>(*this), std::move(driver), typeName);
    // Ready records whether Open wants the window shown.
    Ready = Workflow_->Open();
}

TFormCalibration::~TFormCalibration() {
    // Balances an override cursor still set when the window goes.
    if (BusyCursor) QApplication::restoreOverrideCursor();
}

void TFormCalibration::btCalibrationClick() {
    // The temperature code Prepare expects: 1, 2, or 0 when no radio button is checked.
    const int temperature = ui_->radio21->isChecked() ? 1 : ui_->radio50->isChecked() ? 2 : 0;
    Workflow_->Prepare(ui_->cboRef->currentIndex(), ui_->cboRef->currentText(), temperature);
}

void TFormCalibration::btOKClick() {
    Workflow_->Ok(ui_->editBench->text(), ui_->editProduct->text(), ui_->chkLock->isChecked());
}

void TFormCalibration::btUnlockClick() { Workflow_->Unlock(); }

void TFormCalibration::btCancelClick() {
    if (Workflow_)
        Workflow_->Cancel();
    else
        CloseWindow();
}

// Escape and the close request come here, so they too offer the restore through Cancel.
void TFormCalibration::reject() { btCancelClick(); }

bool TFormCalibration::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == ui_->editBench || watched == ui_->editProduct))
        return editBenchKeyDown(static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

bool TFormCalibration::editBenchKeyDown(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
    btOKClick();
    return true;
}

void TFormCalibration::SetStatusColour(const QColor& colour) {
    // The whole style sheet is replaced each time, so the font settings go with every colour.
    ui_->lblStatus->setStyleSheet(
        QStringLiteral("color: %1; font-family: Tahoma, \"DejaVu Sans\", sans-serif; font-size: 12pt; font-weight: bold;")
            .arg(colour.name()));
}

void TFormCalibration::ShowBusy(const QString& text) {
    ui_->pnlUpper->setEnabled(false);
    ui_->lblStatus->setText(text);
    SetStatusColour(QColor(255, 0, 0));
    // Painting at once shows the text before the workflow talks to the product without returning
    // to the event loop; ShowStatus repaints the whole dialog for the same reason.
    ui_->lblStatus->repaint();
}

void TFormCalibration::ShowStatus(const QString& text) {
    ui_->lblStatus->setText(text);
    repaint();
}

void TFormCalibration::ShowReady(const QString& text) {
    ui_->pnlUpper->setEnabled(true);
    ui_->lblStatus->setText(text);
    SetStatusColour(palette().color(QPalette::Active, QPalette::Highlight));
    ui_->lblStatus->repaint();
}

void TFormCalibration::ShowUnlock(const QString& caption) {
    ui_->btUnlock->setText(caption);
    ui_->btUnlock->setVisible(!caption.isEmpty());
}

void TFormCalibration::ShowUpper() { ui_->pnlUpper->show(); }

void TFormCalibration::ShowQp(const QString& text) { ui_->lblQp->setText(text); }

void TFormCalibration::SetReferences(const QStringList& references) {
    ui_->cboRef->clear();
    ui_->cboRef->addItems(references);
    // Index -1 leaves no reference chosen, which Prepare rejects until the user picks one.
    ui_->cboRef->setCurrentIndex(-1);
}

void TFormCalibration::EnableCalibration(bool enabled) { ui_->btCalibration->setEnabled(enabled); }

void TFormCalibration::ShowCompute(const QString& title) {
    ui_->lblCompute->setText(title);
    ui_->pnlCompute->show();
}

void TFormCalibration::ClearCounts() {
    ui_->editBench->clear();
    ui_->editProduct->clear();
}

void TFormCalibration::Focus(const QString& objectName) {
    // A name with no matching child is ignored.
    if (auto* widget = findChild<QWidget*>(objectName)) widget->setFocus();
}

void TFormCalibration::SetBusyCursor(bool busy) {
    // Each set is paired with one restore, since Qt stacks override cursors.
    if (busy == BusyCursor) return;
    BusyCursor = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// Calls done directly because reject() would lead back into Cancel.
void TFormCalibration::CloseWindow() { done(QDialog::Rejected); }

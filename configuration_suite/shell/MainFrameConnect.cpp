/*
 * Builds the connect panel. The constructor sets up the fixed items and the signal wiring,
 * FillControls reloads the texts and the user's saved port settings, and the connect button packs
 * the current choices into connect settings for a connect sequence. Mode must be set before
 * FillControls and before a connect, because it decides which buttons show and is passed to the
 * sequence. The sequence reports the product through a callback that shows it in a short-lived
 * after-connect form.
 */
#include "configuration_suite/shell/MainFrameConnect.h"

#include <QApplication>

#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/ConnectSequence.h"
#include "configuration_suite/shell/FormAfterConnect.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/components/ImageStrip.h"
#include "ui_MainFrameConnect.h"

namespace {

// Item index i holds COM(i+1); FillControls and btConnectClick convert between the two with -1 and
// +1.
constexpr int kComPortCount = 19;

}  // namespace

TMainFrameConnect::TMainFrameConnect(QWidget* owner, TApplicationVariables* variables)
    : QWidget(owner), Variables(variables), ui_(std::make_unique<Ui::TMainFrameConnect>()) {
    ui_->setupUi(this);
    Log(AdvLog, LogCategory::Functions, "TMainFrameConnect constructor");
    ui_->BLVShadedShape1->SetShapeStyle(stBlue);
    ui_->BLVShadedShape2->SetShapeStyle(stWhite);
    ui_->btDatabase->SetBLVTheme(btWhiteTheme);
    ui_->btModem->SetBLVTheme(btWhiteTheme);
    for (int port = 1; port <= kComPortCount; ++port) ui_->cboCOMPort->addItem(QStringLiteral("COM%1").arg(port));
    // The connection items refer to the images of this strip as "idx:0" and "idx:1".
    ui_->cboConnection->SetImages(LoadImageStrip(QStringLiteral(":/images/connection_types.png"), 16));
    ShowLineSignals(false);

    connect(ui_->btConnect, &QToolButton::clicked, this, &TMainFrameConnect::btConnectClick);
    connect(ui_->btDatabase, &QToolButton::clicked, this, &TMainFrameConnect::btDatabaseClick);
    connect(ui_->btModem, &QToolButton::clicked, this, &TMainFrameConnect::btModemClick);
    connect(ui_->btAdvanced, &QToolButton::clicked, this, &TMainFrameConnect::btAdvancedClick);
    // The user's choices only, as the filling of the controls changes nothing.
    connect(ui_->cboConnection, &QComboBox::activated, this, &TMainFrameConnect::cboConnectionChange);
    connect(ui_->cboCOMPort, &QComboBox::activated, this, &TMainFrameConnect::cboConnectionChange);
}

TMainFrameConnect::~TMainFrameConnect() = default;

void TMainFrameConnect::FillControls() {
    ui_->cboConnection->clear();
    // Index 0 and 1 are the only connection types; cboConnectionChange treats index 1 specially.
    ui_->cboConnection->addItem(QStringLiteral("<IMG SRC=\"idx:0\">  ") + LoadStr(12001));
    ui_->cboConnection->addItem(QStringLiteral("<IMG SRC=\"idx:1\">  ") + LoadStr(12002));
    ui_->cboDTR->clear();
    // The item index is the stored signal value: 0 is the red item, 1 the green one.
    ui_->cboDTR->addItem(QStringLiteral("<FONT color=\"clRed\">") + LoadStr(1085) + QStringLiteral("</FONT>"));
    ui_->cboDTR->addItem(QStringLiteral("<FONT color=\"clGreen\">") + LoadStr(1084) + QStringLiteral("</FONT>"));
    ui_->cboRTS->clear();
    // RTS gets the same two items, so both combos share one meaning for each index.
    for (int i = 0; i < ui_->cboDTR->count(); ++i) ui_->cboRTS->addItem(ui_->cboDTR->itemText(i));

    const TUserPreferences& preferences = *Variables->UserPreferences;
    // Preferences keep the port 1-based: COMPort 3 selects index 2, "COM3".
    ui_->cboCOMPort->setCurrentIndex(preferences.COMPort - 1);
    ui_->cboDTR->setCurrentIndex(preferences.DTR);
    ui_->cboRTS->setCurrentIndex(preferences.RTS);
    // Set after the clear above, which drops any earlier selection. setCurrentIndex emits no
    // activated signal, so the saved DTR and RTS values are not reset by cboConnectionChange.
    ui_->cboConnection->setCurrentIndex(preferences.ConnectionType);
    ui_->chkUSB->setChecked(preferences.USB);

    // The database and modem buttons show only on the way to the exploitation.
    ui_->btDatabase->setVisible(Mode == 4);
    ui_->btModem->setVisible(Mode == 4);

    ShowLineSignals(false);
    show();
}

void TMainFrameConnect::ShowLineSignals(bool show) {
    ui_->lbDTR->setVisible(show);
    ui_->cboDTR->setVisible(show);
    ui_->lbRTS->setVisible(show);
    ui_->cboRTS->setVisible(show);
}

void TMainFrameConnect::btConnectClick() {
    Log(AdvLog, LogCategory::Functions, "TMainFrameConnect::btConnectClick");
    const TConnectSettings settings{.COMPort = ui_->cboCOMPort->currentIndex() + 1,
                                    .DTR = ui_->cboDTR->currentIndex(),
                                    .RTS = ui_->cboRTS->currentIndex(),
                                    .ConnectionType = ui_->cboConnection->currentIndex(),
                                    .USB = ui_->chkUSB->isChecked()};
    // The form lives only inside the callback; FormAfterConnect points to it while ShowProduct
    // runs and is cleared before the unique_ptr destroys it.
    TConnectSequence sequence(Variables, [this](int type, const QString& fabrication, const QString& metrological,
                                                const QString& applicative) {
        const std::unique_ptr<TFormAfterConnect> form = std::make_unique<TFormAfterConnect>(this, Variables);
        FormAfterConnect = form.get();
        form->ShowProduct(type, fabrication, metrological, applicative);
        FormAfterConnect = nullptr;
    });
    // The sequence receives the current Mode together with the settings.
    sequence.Execute(settings, Mode);
}

void TMainFrameConnect::btDatabaseClick() {
    Log(AdvLog, LogCategory::Functions, "TMainFrameConnect::btDatabaseClick");
    const QString window = QStringLiteral("TFormDatabase");
    // An unavailable window leaves the cursor untouched, because the return comes before the wait
    // cursor is set.
    if (!Variables->ToolWindows->Available(window)) return;
    // The database window sets the default cursor back once it shows its first page.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Variables->ToolWindows->OpenModal(window, this);
}

void TMainFrameConnect::btModemClick() {
    Log(AdvLog, LogCategory::Functions, "TMainFrameConnect::btModemClick");
    Variables->ToolWindows->OpenModeless(QStringLiteral("TFormModemModule"), this);
}

void TMainFrameConnect::btAdvancedClick() {
    // Toggles the row: a hidden row is shown and a shown row is hidden.
    ShowLineSignals(ui_->cboDTR->isHidden());
}

void TMainFrameConnect::cboConnectionChange() {
    // Connection index 1 sets both signals to 1 and any other index sets them to 0. The COM port
    // combo is wired to this slot too, so picking a port also resets DTR and RTS.
    const int signal = ui_->cboConnection->currentIndex() == 1 ? 1 : 0;
    ui_->cboDTR->setCurrentIndex(signal);
    ui_->cboRTS->setCurrentIndex(signal);
    // Repaints the shape at once rather than waiting for the next paint event.
    ui_->BLVShadedShape2->repaint();
}

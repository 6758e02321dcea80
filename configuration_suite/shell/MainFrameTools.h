#pragma once
// The tools of the connected product: disconnection, clock, M-Bus settings,
// the product functions' windows, configuration, calibration, reset and lock.
#include <QWidget>
#include <memory>

#include "configuration_suite/shell/ProductTools.h"

namespace Ui { class TMainFrameTools; }
class TApplicationVariables;

class TMainFrameTools : public QWidget {
    Q_OBJECT
public:
    // btCalibration shows only with the calibration switch of the preferences,
    // for the frame's life.
    TMainFrameTools(QWidget* owner, TApplicationVariables* variables);
    ~TMainFrameTools() override;

    TApplicationVariables* const Variables;

    // The types each tool button refuses.
    static const TProductGate& Gate();

public slots:
    void btDisconnectClick();
    void btSetDateTimeClick();
    void btSetPrimaryAddressClick();
    void btFramesClick();
    void btRBUClick();
    void btSecondaryAddressClick();
    void btBaudrateClick();
    void AdvToolButton1Click();
    void btBonusClick();
    void btErrorLogClick();
    void btPeaksClick();
    void btTariffClick();
    void btCOMIOConfigClick();
    void btCalibrationClick();
    void btResetClick();
    void btLockClick();
    void btInitFrameClick();

private:
    // The gate of the button that sent the click.
    bool Serves();
    // The stand-alone board's lock; the error text, empty on success.
    QString LockStandAloneBoard();

    std::unique_ptr<Ui::TMainFrameTools> ui_;
};

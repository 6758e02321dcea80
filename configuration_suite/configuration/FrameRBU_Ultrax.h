#pragma once
// The configuration frame of the stand-alone ultrasonic flow meter behind the
// communication interface: a panel covers the common settings and shows the
// output pulse weight only. A write sets the pulse weight, its divider from
// the catalogue us.xml and the lock state in the flow meter's stand-alone
// area, saves them to its flash and restarts it. Nothing goes to the
// database, templates or stickers.
#include <QString>
#include <memory>

#include "configuration_suite/configuration/FrameRBU_Common.h"

namespace Ui { class TFrameRBU_Ultrax; }

class TFrameRBU_Ultrax : public TFrameRBU_Common {
    Q_OBJECT
public:
    explicit TFrameRBU_Ultrax(QWidget* owner);
    ~TFrameRBU_Ultrax() override;

    // Tenths of a litre per pulse: 25 shows "2.5 L/p", 100 "10 L/p".
    void SetPulseWeight(int pulseWeight);
    // The divider of us.xml for the nominal flow (L/h) and pulse weight; 0
    // when the catalogue has none or cannot be read.
    int SeekUltraxConfiguration(int qp, int pulseWeight);

    void FindDisplayConfigurations() override;
    // lockChoice on writes the lock state LOCKED, off UNLOCKED.
    bool SetConfigIntoActiveX(bool lockChoice) override;
    bool GetConfigFromActiveX() override;
    bool SetWrittenConfigIntoDatabase() override;
    bool SetTemplateConfigIntoDatabase() override;
    bool GetConfigFromTemplate() override;
    bool SetReadConfigIntoDatabase() override;
    bool ReplaceCodeSoftVariables(ILabelDocument* document) override;
    int GetQp() override;
    QString GetSerialNumber() override;

    int Qp = 0;  // L/h
    QString SerialNumber;
    int PulseWeight = 0;

public slots:
    void editPWClickBtn();

private:
    std::unique_ptr<Ui::TFrameRBU_Ultrax> uiUltrax;
    QMenu* popPW;
};

#pragma once
// The configuration frame of the compact calculator and of its water-meter
// variant: the common settings plus the hydraulic serial-number check, the
// acquisition periods chosen among presets, the M-Bus baud rate and the
// virtual temperature sensor with its twelve monthly temperatures.
#include <QIcon>
#include <QList>
#include <array>
#include <cstdint>
#include <memory>

#include "configuration_suite/configuration/FrameRBU_Common.h"

namespace Ui { class TFrameRBU_KTWave; }
class QDoubleSpinBox;
class TIUConfigsEntryTable;
class TProductConfigTable;

class TFrameRBU_KTWave : public TFrameRBU_Common {
    Q_OBJECT
public:
    explicit TFrameRBU_KTWave(QWidget* owner);
    ~TFrameRBU_KTWave() override;

    void SetColors(bool templateColor) override;
    void FindDisplayConfigurations() override;
    bool SetConfigIntoActiveX(bool lockChoice) override;
    bool GetConfigFromActiveX() override;
    bool SetWrittenConfigIntoDatabase() override;
    bool SetTemplateConfigIntoDatabase() override;
    bool GetConfigFromTemplate() override;
    bool SetReadConfigIntoDatabase() override;
    bool ReplaceCodeSoftVariables(ILabelDocument* document) override;
    int GetQp() override;

    // The code is kept as given; the edit shows its speed.
    void SetBaudrate(int baudrateCode);
    int GetBaudrate();
    void SetHydraulicNumber(int hydraulicNumber);
    int GetHydraulicNumber();
    // 0 Custom, 1 Default, 2 Traditional, 3 Fast power change, 4 Fast flow change.
    void SetFreqs(unsigned char freqType);
    // The preset the edit shows; 5 for none.
    unsigned char GetFreqType();
    // Reads the four periods and answers the preset they match, 0 for none.
    unsigned char CheckFreqs();
    void SetVirtualSensor(int value);

    // Periods in units of 0.5 s as last read from or written to the control.
    int32_t PeriodT = 0;
    int32_t PeriodQus = 0;
    int32_t PeriodVSon = 0;
    int32_t PeriodInSignalAmpl = 0;
    uint8_t VirtualSensor = 0;
    // The TBaudrate code shown, kept as read even outside the menu.
    int BaudrateCode = 0;

public slots:
    void editBaudrateClickBtn();
    void editFrequenciesClickBtn();
    void editBonusClickBtn();
    void N9600bds1Click();
    void N2400bds1Click();
    void N1200bds1Click();
    void N300bds1Click();
    void Custom1Click();
    void Default20610101Click();
    void Traditional30410101Click();
    void Fastpowerchange4210101Click();
    void Fastflowchange20110101Click();
    void rbHydraulicNoClick();
    void spinHydraulicNumberChange();
    void rbVirtualSensorNoClick();

private:
    struct TPeriods {
        int32_t T, Qus, VSon, InSignalAmpl;
    };
    // The preset's periods for the connected product (code 1 to 4).
    TPeriods PresetPeriods(int freqType) const;
    // The periods the next write sends: the shown preset's, or the members.
    TPeriods PeriodsToWrite();
    void ReadModelSettings();
    // The model's members of every row, and of a read or written row.
    void SetRowSettings(TProductConfigTable& row, std::array<float, 12>& tvirtual);
    void SetEntryRow(TIUConfigsEntryTable& row, const TPeriods& periods);

    std::unique_ptr<Ui::TFrameRBU_KTWave> model;
    QList<QIcon> imglistBaudrate;
    // spinVirtualTemp1 .. spinVirtualTemp12.
    QList<QDoubleSpinBox*> VirtualTempSpins;
    QMenu* popBaudrate;
    QMenu* popFrequencies;
};

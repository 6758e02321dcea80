#pragma once
// The configuration frame of the advanced calculator (KT25) and of the KT400:
// the common settings plus the baud rates of the two M-Bus ports, the flow
// sensor kind and input pulse weight, the temperature sampling period, two
// tariffs and the virtual temperature sensor in the layout of the product's
// version. A changed flow sensor kind raises the pulse-weight alarm until a
// pulse weight of the new unit is chosen.
#include <array>
#include <cstdint>
#include <functional>

#include "configuration_suite/configuration/FrameRBU_Common.h"

namespace Ui { class TFrameRBU_KT25; }
class QDoubleSpinBox;
class TProductConfigTable;

class TFrameRBU_KT25 : public TFrameRBU_Common {
    Q_OBJECT
public:
    explicit TFrameRBU_KT25(QWidget* owner);
    ~TFrameRBU_KT25() override;

    void SetColors(bool templateColor) override;
    void FindDisplayConfigurations() override;
    bool SetConfigIntoActiveX(bool lockChoice) override;
    bool GetConfigFromActiveX() override;
    bool SetWrittenConfigIntoDatabase() override;
    bool SetTemplateConfigIntoDatabase() override;
    bool GetConfigFromTemplate() override;
    bool SetReadConfigIntoDatabase() override;
    bool ReplaceCodeSoftVariables(ILabelDocument* document) override;
    bool HasAlarms() override;
    int GetQp() override;

    void SetBaudrate(int baudrateCode, TSettingEdit* edit);
    void SetBaudrate1(int baudrateCode);
    void SetBaudrate2(int baudrateCode);
    int GetBaudrateCode(TSettingEdit* edit) const;
    void SetHydrometer(int value, bool userChoice);
    bool IsHydrometerEnabled() const;
    void SetInputPulseWeight(int value, bool userChoice);
    // Preset codes: 0 Custom (the period read), 1 Default, 2 Traditional, 3 Fast power change.
    void SetFreqs(unsigned char freqType);
    unsigned char CheckFreqs();
    unsigned char GetFreqValue(unsigned char code) const;
    void SetTariffMode(unsigned mode, TSettingEdit* edit);
    void SetTariff1Mode(unsigned mode);
    void SetTariff2Mode(unsigned mode);
    unsigned GetTariffModeCode(TSettingEdit* edit) const;
    QDoubleSpinBox* GetTariffValueSpin(TSettingEdit* edit) const;
    void SetSanitary(int value);
    void ShowPulseWeightAlarm(bool show);

    TSettingEdit* CurrentBaudrateEdit = nullptr;
    TSettingEdit* CurrentTariffEdit = nullptr;
    int BaudrateCode1 = 0;
    int BaudrateCode2 = 0;
    uint8_t HydrometerEnabled = 0;
    int PulseValue = 0;  // 0.1 L per pulse, or 0.5 pulse per L with the hydrometer
    unsigned TariffModeCode1 = 0;
    unsigned TariffModeCode2 = 0;
    uint8_t PeriodT = 0;  // 0.5 s units, the value to write
    uint8_t VirtualSensor = 0;
    uint8_t ReadPeriodT = 0;  // as read from the product or taken from a template
    const std::array<int, 3> PresetPeriodT{40, 20, 10};

public slots:
    void editBaudrate1ClickBtn();
    void editBaudrate2ClickBtn();
    void editFlowHydrometerClickBtn();
    void editInputPulseWeightClickBtn();
    void editSamplingFrequencyClickBtn();
    void editTariff1ModeClickBtn();
    void editTariff2ModeClickBtn();
    void editHotWaterClickBtn();

private:
    QMenu* AddMenu(const char* name);
    void AddMenuItem(QMenu* menu, const char* name, const QString& caption, const std::function<void()>& handler);
    // Runs an override's body; an exception is logged and answers false.
    bool Guarded(const char* operation, const std::function<bool()>& body);
    bool ReadConfig();
    bool WriteConfig(bool lockChoice);
    // The members of the read or written row (written: true).
    bool SetEntryConfigIntoDatabase(bool written);
    // The members that the read, written and template rows share.
    void SetModelRowMembers(TProductConfigTable& row, std::array<float, 12>& tvirtual) const;
    bool ApplyTemplate();
    // The spins of the monthly values, January first.
    std::array<QDoubleSpinBox*, 12> MonthlySpins() const;
    QString VirtualWinterName() const;
    QString VirtualSummerName() const;

    std::unique_ptr<Ui::TFrameRBU_KT25> kt25;
    QMenu* popBaudrate;
    QMenu* popHydrometer;
    QMenu* popInputPulseWeight;
    QMenu* popInputPulseWeightHydrometer;
    QMenu* popFrequencies;
    QMenu* popTariffMode;
    QMenu* popSanitary;
};

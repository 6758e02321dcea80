#pragma once
// The configuration frame of the KT21 calculator: the common settings plus
// the M-Bus baud rate, the temperature sampling period (as a preset) and the
// input pulse weight (the flow input's volume pulse value).
#include <memory>

#include "configuration_suite/configuration/FrameRBU_Common.h"

namespace Ui { class TFrameRBU_KT21; }
class TIUConfigsEntryTable;

class TFrameRBU_KT21 : public TFrameRBU_Common {
    Q_OBJECT
public:
    explicit TFrameRBU_KT21(QWidget* owner);
    ~TFrameRBU_KT21() override;

    // A code outside the menu is kept and shown by its speed.
    void SetBaudrate(int baudrateCode);
    int GetBaudrate();
    // 0 Custom, 1 Default, 2 Traditional, 3 Fast power change.
    void SetFreqs(int freqType);
    // 0 to 3 as above, 4 when the edit shows none of them.
    int GetFreqType();
    // Takes Temp_PeriodT from the image into PeriodT; its preset code, 0 for Custom.
    int CheckFreqs();
    // In tenths of a litre; a value outside the menu is kept and shown as itself.
    // A choice of the user raises the display alarm and opens the
    // display-configuration menu.
    void SetInputPulseWeight(int pulseWeight, bool chosenByUser);
    int GetInputPulseWeight();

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

    // Half seconds: as read by CheckFreqs, then as written.
    int PeriodT = 0;
    const int DefaultPeriodT;
    const int TraditionalPeriodT;
    const int FastPowerChangePeriodT;

public slots:
    void editBaudrateClickBtn();
    void editFrequenciesClickBtn();
    void editInputPulseWeightClickBtn();

private:
    // The period a write sends: the preset's, or PeriodT for Custom.
    int PeriodToWrite();
    // The model's members of a read or written row.
    void SetEntryRow(TIUConfigsEntryTable& row, int periodT);

    std::unique_ptr<Ui::TFrameRBU_KT21> uiKT21;
    QMenu* popBaudrate;
    QMenu* popFrequencies;
    QMenu* popInputPulseWeight;
    int BaudrateCode = 0;
    int InputPulseWeight = 10;
    bool ReadingProduct = false;  // during the common part of a product read
};

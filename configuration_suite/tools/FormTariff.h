#pragma once
// The product's two tariff thresholds (type and value) and the energy, volume
// and time counted over each; writes the thresholds and resets the counts.
#include <QDialog>
#include <memory>

namespace Ui { class TFormTariff; }

class QComboBox;
class QLabel;
class TApplicationVariables;

class TFormTariff : public QDialog {
    Q_OBJECT
public:
    // Reads the thresholds, then (when they were read) the counts.
    TFormTariff(QWidget* owner, TApplicationVariables* variables);
    ~TFormTariff() override;

    // Reads the display settings and the thresholds and shows the thresholds;
    // false (and the error box) when the meter did not answer.
    bool ReadThresholds();
    // Reads and shows the counts of the active thresholds ("-" for an
    // inactive one, nothing read when both are); false after a failed read.
    bool RefreshTariffValues();
    // An energy count (tenths of Wh, of kJ in GJ) in the display unit with
    // the display decimals, cut and never rounded, a blank and the unit.
    QString EnergyIndexText(const QString& index) const;
    // A volume count (millionths of m3) with the display decimals.
    QString VolumeIndexText(const QString& index) const;
    // The unit of a threshold type's value; "ERR" for no type.
    static QString ThresholdUnitText(int type);

public slots:
    void cboThType1Change();
    void cboThType2Change();
    void btConfigureClick();
    void btRefreshClick();
    void btResetClick();
    void btCancelClick();

private:
    // The value edit enabled for a type, the unit shown; Configure only while
    // both lists show a type.
    void TypeChanged(QComboBox* list, QWidget* edit, QLabel* unit);

    TApplicationVariables* const Variables;
    std::unique_ptr<Ui::TFormTariff> ui_;
    bool Threshold1Inactive = false;
    bool Threshold2Inactive = false;
};

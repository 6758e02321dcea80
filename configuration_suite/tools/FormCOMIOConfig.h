#pragma once
// The communication input/output board of a KT400: two relay outputs, four
// analog outputs, the second communication port and two water-meter inputs.
// The constructor reads everything from the product; "Configure" writes it
// all back through the control's two board calls.
#include <QDialog>
#include <QHash>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class TApplicationVariables;

namespace Ui { class TFormCOMIOConfig; }

class TFormCOMIOConfig : public QDialog {
    Q_OBJECT
public:
    TFormCOMIOConfig(QWidget* owner, TApplicationVariables* variables);
    ~TFormCOMIOConfig() override;

    // True when the Settable area and the water-meter indexes were read.
    bool ConfigRead = false;
    // The product has the KT320FF output: the long protocol list.
    bool LongProtocolList = false;

    void ApplyControlStates();
    // Shows a water-meter index as read: the unit of the pulse weight and the
    // index without the digits below that unit ("0" when none remain). The
    // index read is kept to be sent back.
    void SetWMIndex(const QString& index, int pulseWeight, QLineEdit* edit, QLabel* unit);
    // The index to send: the index read while the edit shows what was derived
    // from it; a typed index followed by the digits below the pulse weight's
    // unit as zeros. Empty when that does not fit the meter's 8 digits.
    QString GetWMIndexText(int pulseWeight, const QLineEdit* edit) const;
    void SetTypeUnit(QLabel* label, int type);
    void SetFormatVisible(bool visible);

public slots:
    void Relay1TypeChange();
    void Analog1TypeChange();
    void CommProtocolChange();
    void WMConfigChange();
    void WM1PulseWeightChange();
    void btConfigureClick();
    void btCancelClick();

private:
    void ReadConfiguration();
    void RelayTypeChange(int relay);
    void AnalogTypeChange(int output);
    void PulseWeightChange(int input);
    // Puts a stored value into a list; a value outside the list leaves it
    // without selection and is kept to be sent back unchanged.
    void SetListValue(QComboBox* list, int value);
    // The value a list sends: its item index, or the value read when the user
    // has picked no item.
    int ListValue(const QComboBox* list) const;
    int ProtocolCode() const;

    TApplicationVariables* const Variables;
    std::unique_ptr<Ui::TFormCOMIOConfig> ui_;
    QHash<const QComboBox*, int> outOfList_;
    // An index as read and the text its edit was given for it.
    struct THeldIndex {
        QString Read;
        QString Shown;
    };
    QHash<const QLineEdit*, THeldIndex> heldIndexes_;
};

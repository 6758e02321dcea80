#pragma once
// The data-log configuration window: which of the 23 loggable variables the
// meter's data log records (at most six) and its period, sent to the meter
// at OK. The period travels as a 16-bit count of minutes, so the spin box's
// maximum follows the unit.
#include <QDialog>
#include <memory>

namespace Ui { class TFormDataLogConfig; }
class TApplicationVariables;

class TFormDataLogConfig : public QDialog {
    Q_OBJECT
public:
    // Reads the area Settable of the EEPROM; when that fails the window
    // opens with nothing checked and no unit chosen.
    TFormDataLogConfig(QWidget* owner, TApplicationVariables* variables);
    ~TFormDataLogConfig() override;

    int CountSelectedVariables() const;

public slots:
    // Highlights the checked items; more than six checked: a message.
    void listVariablesClick();
    void btApplyClick();
    void btUnselectClick();
    void btCancelClick();

private:
    void LoadConfiguration();
    void ShowPeriod(int minutes);
    // Minutes per unit of the chosen unit; 1 with none chosen.
    int MinutesPerUnit() const;
    void cboPeriodChange();

    std::unique_ptr<Ui::TFormDataLogConfig> ui;
    TApplicationVariables* const Variables;
};

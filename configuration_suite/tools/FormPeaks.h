#pragma once
// The product's peaks of power, flow and inlet temperature with their dates,
// the peak integration time (0 switches the integration off) and the reset
// of the peaks.
#include <QDialog>
#include <memory>

namespace Ui { class TFormPeaks; }

class TApplicationVariables;

class TFormPeaks : public QDialog {
    Q_OBJECT
public:
    // Reads the integration time, then the peaks. Configure stays disabled
    // when the integration time could not be read.
    TFormPeaks(QWidget* owner, TApplicationVariables* variables);
    ~TFormPeaks() override;

    // Reads and shows the six peak values; false (and the error box) when the
    // meter did not answer, the labels keeping their texts.
    bool RefreshPeaks();
    // Sends the integration time: a value outside 0 to 1440 gets the range
    // message and the focus, 0 asks first.
    void ConfigureIntegTime(int minutes);

public slots:
    void btRefreshClick();
    void btResetClick();
    void btConfigureClick();
    void btCancelClick();

private:
    TApplicationVariables* const Variables;
    std::unique_ptr<Ui::TFormPeaks> ui_;
};

#pragma once
// The errors the meter reports now, as digits like the meter's display (a
// temperature row with "P" for low power, a flow row, a transducer line), and
// its three times in error in hours. Moving the mouse over a digit names its
// error.
#include <QDialog>
#include <memory>

namespace Ui { class TFormErrors; }

class TApplicationVariables;

class TFormErrors : public QDialog {
    Q_OBJECT
public:
    TFormErrors(QWidget* owner, TApplicationVariables* variables);
    ~TFormErrors() override;

    // Reads and shows the three times; false (and the error box) when the
    // meter did not answer, the times keeping their texts.
    bool RefreshTimes();
    // Reads the error word and sets the digits; false (and the error box)
    // when the word could not be read, the digits keeping what they showed.
    bool RefreshErrors();
    // lblTemp1 to lblTemp4.
    static bool IsTemperatureLabel(const QObject* control);

public slots:
    void btRefreshClick();
    void btCancelClick();
    // Names the error of the digit under the mouse.
    void lblTemp1MouseMove(QObject* sender);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The digits, "P" and the transducer line of an error word; before the
    // first read, those of no error.
    void ShowErrorWord(int errors);

    TApplicationVariables* const Variables;
    std::unique_ptr<Ui::TFormErrors> ui_;
};

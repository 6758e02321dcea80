#pragma once
// Connects the suite to a product with the port settings of the user; in
// exploitation mode it also opens the database explorer and the modem module.
#include <QWidget>
#include <cstdint>
#include <memory>

namespace Ui { class TMainFrameConnect; }
class TApplicationVariables;
class TFormAfterConnect;

class TMainFrameConnect : public QWidget {
    Q_OBJECT
public:
    TMainFrameConnect(QWidget* owner, TApplicationVariables* variables);
    ~TMainFrameConnect() override;

    // Fills the controls from the preferences for the mode and shows the frame.
    void FillControls();
    // Shows or hides the DTR and RTS row.
    void ShowLineSignals(bool show);

    TApplicationVariables* const Variables;
    // 3 on the way to the tools, 4 on the way to the exploitation.
    uint8_t Mode = 0;
    // The after-connect display, while a connect shows it.
    TFormAfterConnect* FormAfterConnect = nullptr;

public slots:
    void btConnectClick();
    void btDatabaseClick();
    void btModemClick();
    void btAdvancedClick();
    void cboConnectionChange();

private:
    std::unique_ptr<Ui::TMainFrameConnect> ui_;
};

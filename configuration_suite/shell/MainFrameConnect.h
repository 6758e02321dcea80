#pragma once
// Connects the suite to a product with the port settings of the user.
#include <QWidget>
#include <cstdint>
#include <memory>

namespace Ui { class TMainFrameConnect; }
class TApplicationVariables;

class TMainFrameConnect : public QWidget {
    Q_OBJECT
public:
    TMainFrameConnect(QWidget* owner, TApplicationVariables* variables);
    ~TMainFrameConnect() override;

    // Fills the controls for the mode and shows the frame.
    void FillControls();

    TApplicationVariables* const Variables;
    // 3 on the way to the tools, 4 on the way to the exploitation.
    uint8_t Mode = 0;

private:
    std::unique_ptr<Ui::TMainFrameConnect> ui_;
};

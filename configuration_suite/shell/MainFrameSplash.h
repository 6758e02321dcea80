#pragma once
// The picture of the main panel at start-up and after a disconnection.
#include <QWidget>
#include <cstdint>
#include <memory>

namespace Ui { class TMainFrameSplash; }
class TApplicationVariables;

class TMainFrameSplash : public QWidget {
    Q_OBJECT
public:
    TMainFrameSplash(QWidget* owner, TApplicationVariables* variables);
    ~TMainFrameSplash() override;

    TApplicationVariables* const Variables;

private:
    std::unique_ptr<Ui::TMainFrameSplash> ui_;
};

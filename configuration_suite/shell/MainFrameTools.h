#pragma once
// The tools of the connected product.
#include <QWidget>
#include <cstdint>
#include <memory>

namespace Ui { class TMainFrameTools; }
class TApplicationVariables;

class TMainFrameTools : public QWidget {
    Q_OBJECT
public:
    TMainFrameTools(QWidget* owner, TApplicationVariables* variables);
    ~TMainFrameTools() override;

    TApplicationVariables* const Variables;

private:
    std::unique_ptr<Ui::TMainFrameTools> ui_;
};

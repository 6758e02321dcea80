#pragma once
// The reading preferences of the five product families, one tab each; Apply
// stores and saves them with the user's preferences, Close drops what was
// not applied.
#include <QDialog>
#include <array>
#include <memory>

class TApplicationVariables;
class TFrameProductModemConfig;

namespace Ui { class TFormModemModuleConfig; }

class TFormModemModuleConfig : public QDialog {
    Q_OBJECT
public:
    TFormModemModuleConfig(QWidget* owner, TApplicationVariables* variables);
    ~TFormModemModuleConfig() override;

public slots:
    void btApplyClick();
    void btCancelClick();

private:
    TApplicationVariables* const Variables;
    std::unique_ptr<Ui::TFormModemModuleConfig> ui_;
    // In tab order, which is the order of the families' preferences.
    std::array<TFrameProductModemConfig*, 5> Frames{};
};

#pragma once
// The product's instantaneous and cumulated bonus, and their reset.
#include <QDialog>
#include <memory>

namespace Ui { class TFormBonus; }

class TApplicationVariables;

class TFormBonus : public QDialog {
    Q_OBJECT
public:
    TFormBonus(QWidget* owner, TApplicationVariables* variables);
    ~TFormBonus() override;

    // Reads and shows both values; a value the meter did not give keeps its
    // label and shows the communication error. Always true.
    bool RefreshBonus();

public slots:
    void btRefreshClick();
    void btApplyClick();
    void btCancelClick();

private:
    TApplicationVariables* const Variables;
    std::unique_ptr<Ui::TFormBonus> ui_;
};

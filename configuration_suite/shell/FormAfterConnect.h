#pragma once
// The identity of the product just connected, shown for three seconds or
// until the close image is clicked. Nothing else of the suite takes input
// meanwhile.
#include <QDialog>
#include <memory>

namespace Ui { class TFormAfterConnect; }
class TApplicationVariables;

class TFormAfterConnect : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDisplayTime = 3000;
    static constexpr int kPassTime = 50;

    TFormAfterConnect(QWidget* owner, TApplicationVariables* variables);
    ~TFormAfterConnect() override;

    // Shows the type name, the versions and the fabrication number until
    // `Closed` is set or kDisplayTime ms have passed on the steady clock,
    // then hides the form.
    void ShowProduct(int productType, const QString& fabricationNumber, const QString& metrologicalVersion,
                     const QString& applicativeVersion);

    TApplicationVariables* const Variables;
    bool Closed = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The form ends by its time or its image only.
    void reject() override {}

private:
    std::unique_ptr<Ui::TFormAfterConnect> ui_;
};

#pragma once
// The reading preferences of one product family: the next call's offset in
// hours, days, months (30 days) or years (365 days), the product clock, the
// keep-call option and the frames read at each call.
#include <QWidget>
#include <memory>

class TModemPreferences;

namespace Ui { class TFrameProductModemConfig; }

class TFrameProductModemConfig : public QWidget {
    Q_OBJECT
public:
    explicit TFrameProductModemConfig(QWidget* owner);
    ~TFrameProductModemConfig() override;

    // rename: item 18 reads "KT310 Frame" (the KT400 family).
    void LoadPreferences(const TModemPreferences* preferences, bool rename);
    void StorePreferences(TModemPreferences* preferences) const;
    void EnableKeepTime(bool on);

public slots:
    void chkKeepCallClick();

private:
    std::unique_ptr<Ui::TFrameProductModemConfig> ui_;
};

#pragma once
// The maker's command button: the pack's tool button with the house borders
// and a grey or white theme.
#include <QString>

#include "configuration_suite/shell/components/AdvToolButton.h"

enum TBLVTheme { btGreyTheme = 0, btWhiteTheme = 1 };

class TBLVAdvToolButton : public TAdvToolButton {
    Q_OBJECT
public:
    explicit TBLVAdvToolButton(QWidget* parent = nullptr);

    TBLVTheme BLVTheme() const { return theme_; }
    // Grey: the system's button face, hot #C7C7CA; white: white, hot #C1EBFF.
    void SetBLVTheme(int theme);
    QString Version() const { return QStringLiteral("1.1"); }

private:
    TBLVTheme theme_ = btGreyTheme;
};

#pragma once
// The dark, half-transparent shade laid over the main window while a modal
// tool is open.
#include <QWidget>

class TFormShade : public QWidget {
    Q_OBJECT
public:
    explicit TFormShade(QWidget* owner);
};

#include "configuration_suite/shell/FormShade.h"

#include <QPalette>

TFormShade::TFormShade(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("FormShade"));
    setWindowTitle(QStringLiteral("FormShade"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowOpacity(135.0 / 255.0);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0x00, 0x33, 0x66));
    setPalette(palette);
    setAutoFillBackground(true);
}

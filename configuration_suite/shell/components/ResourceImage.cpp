/*
 * Shows a picture from the program's resources under :/images/ and keeps the current picture when
 * that name loads nothing.
 */
#include "configuration_suite/shell/components/ResourceImage.h"

#include <QPixmap>

TResourceImage::TResourceImage(QWidget* parent) : QLabel(parent) {}

void TResourceImage::LoadFromResource(const QString& name) {
    const QPixmap picture(QStringLiteral(":/images/") + name);
    if (!picture.isNull()) setPixmap(picture);
}

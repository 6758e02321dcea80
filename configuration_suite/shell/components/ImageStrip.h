#pragma once
// An image list kept as one picture: square pictures side by side.
#include <QList>
#include <QPixmap>
#include <QString>

// The pictures of a strip of `size` x `size` pictures; empty when the file
// cannot be read.
QList<QPixmap> LoadImageStrip(const QString& path, int size);

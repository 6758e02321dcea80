#include "configuration_suite/shell/components/ImageStrip.h"

// Cuts a strip into square pictures from the left: a 100-wide strip with size 16 gives 6 pictures,
// and the last 4 columns are dropped.
QList<QPixmap> LoadImageStrip(const QString& path, int size) {
    const QPixmap strip(path);
    QList<QPixmap> pictures;
    for (int x = 0; x + size <= strip.width(); x += size) {
        pictures.append(strip.copy(x, 0, size, size));
    }
    return pictures;
}

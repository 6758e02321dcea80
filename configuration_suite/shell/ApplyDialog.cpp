#include "configuration_suite/shell/ApplyDialog.h"

#include <QKeyEvent>

void TApplyDialog::keyPressEvent(QKeyEvent* event) {
    // The command buttons are tool buttons, which QDialog does not press on Enter.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        btApplyClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

/*
 * Reads the incoming-call window through its named children: the activity texts without their time
 * prefix, the status text and colour, and whether listening is on. It also starts listening on the
 * first port.
 */
#include "tests/suite/modem/rig/ModemWindowProbe.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>

QStringList TModemWindowProbe::Activity() const {
    QStringList lines;
    const QListWidget* list = Child<QListWidget>("listActivity");
    // section(" - ", 1) keeps everything after the first separator, so an activity text that
    // itself holds " - " stays whole.
    for (int i = 0; i < list->count(); ++i) lines.append(list->item(i)->text().section(QStringLiteral(" - "), 1));
    return lines;
}

QString TModemWindowProbe::Status() const { return Child<QLabel>("lblStatus")->text(); }

QColor TModemWindowProbe::StatusColour() const {
    QLabel* status = Child<QLabel>("lblStatus");
    status->ensurePolished();
    return status->palette().color(QPalette::WindowText);
}

bool TModemWindowProbe::Listening() const {
    return Child<QToolButton>("btStop")->isEnabled() && !Child<QToolButton>("btStart")->isEnabled();
}

void TModemWindowProbe::Start() const {
    Child<QComboBox>("cboCOMPort")->setCurrentIndex(0);
    Child<QToolButton>("btStart")->click();
}

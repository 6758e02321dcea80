#pragma once
// What the calibration tests share: the log and restore file in the program
// folder, and the messages the recording main-window side saw.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <array>
#include <string>

#include "configuration_suite/calibration/CalibSaveFileRestore.h"
#include "configuration_suite/shell/SuiteHelpers.h"

inline QString LogPath() { return GetProgramFolder() + "calib.txt"; }
inline QString RestorePath() { return GetProgramFolder() + "LastCalib.txt"; }

inline QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A restore file of the product with that serial number and periods.
inline void WriteRestoreFile(const QString& serial, std::array<int32_t, 4> periods) {
    TCalibSaveFileRestore restore(RestorePath());
    restore.NumSerie = serial;
    restore.FreqGexp = periods[0];
    restore.FreqVSon = periods[1];
    restore.FreqSignalAmpl = periods[2];
    restore.FreqQus = periods[3];
    ASSERT_TRUE(restore.Write());
}

// The messages among the events ("Message <title>|<text>"), without their
// mark-up, one a line; the events are cleared.
inline std::string TakeMessages(QStringList& events) {
    static const QRegularExpression markUp(QStringLiteral("<[^>]+>"));
    QStringList messages;
    for (const QString& event : events)
        if (event.startsWith("Message ")) messages.append(QString(event).remove(markUp));
    events.clear();
    return messages.join('\n').toStdString();
}

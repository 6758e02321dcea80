#pragma once
// The calibration log "calib.txt": one line of ";"-separated fields for
// every calibration that ends well, under a header line written when the
// file is made. Texts are written in Windows-1252; the file stays open while
// the object lives.
#include <QFile>
#include <QString>
#include <cstdint>

#include "mbus/FormatSettings.h"

class TCalibSaveFile {
public:
    // Makes the file with its header when there is none, then opens it for
    // appending and clears the record.
    explicit TCalibSaveFile(const QString& path);

    // False when the file could not be made or opened.
    bool IsOpen() const { return File.isOpen(); }
    QString Path() const { return File.fileName(); }

    // The text's bytes, without terminator; false when they were not all written.
    bool WriteText(const QString& text);
    bool WriteHeader();
    // Every field to its unset value but Qp; DateTime to now.
    void ClearRecord();
    // Writes the record as one line and clears it; false when the line did
    // not reach the file.
    bool AppendRecord();

    TDateTime DateTime = 0;
    int32_t Qp = 0;
    int32_t InitOffset = 0xffff;
    float InitK = 0;
    float InitCLQ = 0;
    float ComputedK = 0;
    float ComputedCLQ = 0;
    QString Temp;
    int32_t FreqGExp = 0xffff;
    int32_t FreqVSon = 0xffff;
    int32_t FreqSignalAmpl = 0xffff;
    int32_t FreqQus = 0xffff;
    float Sensibility = 0;
    int32_t PulsesQpBench = 0;
    int32_t PulsesQpProduct = 0;
    int32_t PulsesQiBench = 0;
    int32_t PulsesQiProduct = 0;
    QString Ref;
    QString Type;

private:
    QFile File;
};

#pragma once
// The paced simulated KT25 with a data-log ring of the test's records, the
// built control connected to it, and the window's expected texts of a record.
// Ring record i holds: slot 1 a power-like float, slot 2 a temperature-like
// float, slot 3 energy or volume counter digits, slot 4 water-meter counter
// digits, slot 5 an hour count, slot 6 a peak date; records 0 and 1 hold the
// edge values (12345.678, 99999999, the faults 0x41; 12.3456, 00123456, none).
#include <QString>
#include <memory>
#include <string>
#include <utility>

#include "configuration_suite/shell/ApplicationVariables.h"
#include "platform/SerialDevice.h"
#include "tests/common/PseudoTerminal.h"
#include "tests/sim/SimDatalog.h"
#include "tests/sim/SimProductMeter.h"
#include "tests/suite/common/ProductRig.h"
#include "tests/suite/common/RecordingShellUi.h"

namespace datalogrig {

// Power (0), supply temperature (2), heating energy (5), WM1 volume (8), time
// over threshold 1 (13), power peak time (18).
constexpr int64_t kMaskA = 1 << 0 | 1 << 2 | 1 << 5 | 1 << 8 | 1 << 13 | 1 << 18;
// Supply (2) and return temperature (3), volume (7), WM2 volume (9), time
// over threshold 2 (16), flow peak time (20): the same slots read otherwise.
constexpr int64_t kMaskB = 1 << 2 | 1 << 3 | 1 << 7 | 1 << 9 | 1 << 16 | 1 << 20;

inline float Power(size_t i) { return i == 0 ? 12345.678f : i == 1 ? 12.3456f : static_cast<float>(i) + 0.5f; }
inline float Temperature(size_t i) { return i == 0 ? 61.5f : static_cast<float>(i % 100) + 0.25f; }
inline qint64 Counter(size_t i) { return i == 0 ? 99999999 : i == 1 ? 123456 : static_cast<qint64>(i) * 1001; }
inline qint64 WaterMeter(size_t i) { return static_cast<qint64>(i) * 37 + 150; }
inline uint32_t Hours(size_t i) { return 4000000000u - 1000u * static_cast<uint32_t>(i); }
inline sim::DatalogPeakTime Peak(size_t i) {
    const int k = static_cast<int>(i);
    return {2026, 1 + k % 12, 1 + k % 28, 1 + k % 23, k % 60};
}
inline int16_t ErrorWord(size_t i) { return i == 0 ? 0x41 : i == 1 ? 0 : static_cast<int16_t>((i * 37) & 0x7FF); }

inline std::string Digits(qint64 value) { return QString::number(value).rightJustified(8, QLatin1Char('0')).toStdString(); }

inline sim::Bytes Record(size_t i) {
    return sim::datalogRecordOf({sim::datalogFloat(Power(i)), sim::datalogFloat(Temperature(i)),
                                 sim::datalogCounter(Digits(Counter(i))), sim::datalogCounter(Digits(WaterMeter(i))),
                                 sim::datalogCount(Hours(i)), sim::datalogDate(Peak(i))},
                                ErrorWord(i));
}

// The exact decimal text of value / 10^decimals, without trailing zeros.
inline QString Scaled(qint64 value, int decimals) {
    qint64 power = 1;
    for (int k = 0; k < decimals; ++k) power *= 10;
    QString fraction = QString::number(value % power).rightJustified(decimals, QLatin1Char('0'));
    while (fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
    const QString whole = QString::number(value / power);
    return fraction.isEmpty() ? whole : whole + QLatin1Char('.') + fraction;
}

inline QString DateText(const sim::DatalogPeakTime& t) {
    return QStringLiteral("%1/%2/%3 %4:%5:00")
        .arg(t.day, 2, 10, QLatin1Char('0'))
        .arg(t.month, 2, 10, QLatin1Char('0'))
        .arg(t.year)
        .arg(t.hour, 2, 10, QLatin1Char('0'))
        .arg(t.minute, 2, 10, QLatin1Char('0'));
}

// The value cells of ring record i under mask A (energy at 0.01, WM1 pulse value 0).
inline QStringList CellsA(size_t i) {
    return {i == 0   ? QStringLiteral("12345.680")
            : i == 1 ? QStringLiteral("12.346")
                     : QStringLiteral("%1.500").arg(i),
            i == 0 ? QStringLiteral("61.50") : QStringLiteral("%1.25").arg(i % 100),
            Scaled(Counter(i), 2),
            Scaled(WaterMeter(i), 2),
            QString::number(Hours(i)),
            DateText(Peak(i))};
}

// Under mask B (volume at 0.001, WM2 pulse value 3).
inline QStringList CellsB(size_t i) {
    return {QString::number(static_cast<double>(Power(i)), 'f', 2), QString::number(static_cast<double>(Temperature(i)), 'f', 2),
            Scaled(Counter(i), 3), Scaled(WaterMeter(i), 0), QString::number(Hours(i)), DateText(Peak(i))};
}

inline sim::Bytes LittleEndian(int64_t value, int size) {
    sim::Bytes bytes;
    for (int k = 0; k < size; ++k) bytes.push_back(static_cast<uint8_t>(value >> (8 * k)));
    return bytes;
}

}  // namespace datalogrig

// The meter of ADVANCED_10-21 (a KT25 that dates its log) on COM1, paced at
// the speed, with the ring of the records given (datalogrig::Record unless
// told), connected through the built
// control over a recording main-window side; the DeviceSpecific EEPROM image
// read as the window's opener reads it. Its ring: full, write index 5, a
// 15-minute period, the last entry on 12/12/2026 at 10:00, mask A.
class TDatalogProduct {
public:
    explicit TDatalogProduct(int baudrate, sim::DatalogRecords records = datalogrig::Record) {
        CopySampleProducts();
        RegisterBuiltControl();
        sim::ProductMeterConfig config = sim::sampleProduct(OV_SAMPLE_PRODUCTS_DIR, "ADVANCED_10-21");
        config.baudrate = baudrate;
        config.paced = true;
        config.datalogRing = true;
        config.datalogRecords = std::move(records);
        Meter = std::make_unique<sim::SimProductMeter>(config);
        Meter->setVariable("Energy_DisplayUnit", {1});
        Meter->setVariable("Energy_DisplayDecimNb", {2});
        Meter->setVariable("Volume_DisplayDecimNb", {3});
        Meter->setVariable("WM1_PulseValue", {0});
        Meter->setVariable("WM2_PulseValue", {3});
        Meter->setVariable("Datalog_Period", {15, 0});
        Meter->setVariable("Datalog_ResetDate", sim::datalogDate({2026, 12, 12, 10, 0}));
        SetRing(1008, 5, datalogrig::kMaskA);
        platform::setComPortPath(1, Pty.slavePath());
        Meter->start(Pty.masterFd());
        Variables = std::make_unique<TApplicationVariables>(nullptr, nullptr);
        Variables->SetShellUi(&Ui);
        Connected = Variables->OrvexClass->CreateDirectConnection(baudrate, true) &&
                    Variables->OrvexClass->ReadArea(MEM_EEPROM, QStringLiteral("DeviceSpecific"), 0) == READSTATUS_OK;
    }
    ~TDatalogProduct() {
        if (Connected) Variables->OrvexClass->Disconnect();
        Variables.reset();
        Meter->stop();
        platform::setComPortPath(1, "");
    }
    void SetRing(int recordNumber, int writeIndex, int64_t mask) {
        Meter->setVariable("Datalog_Number", datalogrig::LittleEndian(recordNumber, 2));
        Meter->setVariable("Datalog_Index", datalogrig::LittleEndian(writeIndex, 2));
        Meter->setVariable("Datalog_Selection", datalogrig::LittleEndian(mask, 4));
    }
    QStringList Messages() const {
        QStringList messages;
        for (const QString& event : Ui.Events)
            if (event.startsWith(QStringLiteral("Message "))) messages.append(event.mid(8));
        return messages;
    }

    ovtest::PseudoTerminal Pty;
    std::unique_ptr<sim::SimProductMeter> Meter;
    TRecordingShellUi Ui;
    std::unique_ptr<TApplicationVariables> Variables;
    bool Connected = false;
};

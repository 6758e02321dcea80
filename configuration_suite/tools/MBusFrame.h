#pragma once
// One frame of a readout: its rows taken from the data records the control
// holds for the answer just received. In frames 0 and 18 the last record is
// the meter's error word, shown as one row per alarm of its layout.
#include <QString>
#include <cstdint>
#include <vector>

#include "configuration_suite/tools/MBusData.h"

class TApplicationVariables;
class THTMLBaseClass;

// Bits of the error word in the layout of every product and frame but the one below.
enum TSpecificErrors {
    seInletTemperature, seOutletTemperature, seInvertedSensors, seADConverter, seBackflow, seAirInPipe,
    seOverflow, seUSFlow, seDirtyTransducers, seVeryDirtyTransducers, seMicrocommunication, seFlowMeterTamper,
    seNoFlow24Hours, seNoFlow2Hours, seModemOptionBoard
};
// Bits of the error word in the KT400's frame of the KT310-compatible layout.
enum TKT310FrameAlarms {
    kaMetrology = 0, kaSensors = 2, kaADConverter = 3, kaInvertedSensors = 4, kaFlow = 5, kaNoFlow24Hours = 6
};

// The frame's own page modes.
enum TFrameHTMLMode { fmFile = 0, fmDisplay = 1, fmPrinter = 2 };

class TMBusFrame {
public:
    // Call right after a good MBUS_REQUD2 for this frame, before any other request.
    TMBusFrame(TApplicationVariables* variables, const QString& frameName, uint8_t frameNumber);

    // The frame's table; only fmDisplay differs (the fold image).
    void GenerateHTML(TFrameHTMLMode mode, THTMLBaseClass& page) const;
    void ToHTMLFile(THTMLBaseClass& page) const { GenerateHTML(fmFile, page); }
    void ToDisplay(THTMLBaseClass& page) const { GenerateHTML(fmDisplay, page); }
    void ToPrinter(THTMLBaseClass& page) const { GenerateHTML(fmPrinter, page); }

    TApplicationVariables* Variables;
    std::vector<TMBusData> Rows;
    QString FrameName;
    uint8_t FrameNumber;

private:
    // The alarm rows of the error word in the record's data; none, and a
    // warning, when the data does not form a word.
    void AddAlarmRows(const QString& dataHex);
    bool UsesKT310Layout() const;
};

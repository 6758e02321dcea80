/*
 * Builds the CSV record of one modem call. WriteCall opens the family's call file and starts a
 * data line with the call time, fabrication number and next call. With the main units switched on,
 * it reads frames 0 to 23 in order, adding one header column and one data column per field. It
 * then writes both lines and closes the file. Every missing or unreadable field still adds a "-"
 * column, so the two lines keep the same column count. _KT20Mode is set while frame 0 is handled,
 * and it decides whether frame 18 is read as frame 0.
 */
#include "configuration_suite/modem/ModemCallWriter.h"

#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"

namespace {

// Frames 0 to 23. kFdrFirst to kFdrLast, and kErrorLogFirst upward, name the groups that SaveFrame
// and FieldCount handle alike.
constexpr int kFrameCount = 24;
constexpr int kErrorLogFirst = 20;
constexpr int kFdrFirst = 2;
constexpr int kFdrLast = 14;

void Trace(const std::string& category, const QString& text) { Log(AdvLog, category, text.toStdString()); }

// The control's main units switched on for the frames of a call and off
// again however the call ends.
class TMainUnits {
public:
    // Switched on here and back to 0 in the destructor, even when the frame loop is left by an
    // exception.
    explicit TMainUnits(const TOrvexCalls& calls) : calls_(calls) { calls_.SetMBUS_VIFMainUnits(1); }
    ~TMainUnits() { calls_.SetMBUS_VIFMainUnits(0); }
    TMainUnits(const TMainUnits&) = delete;
    TMainUnits& operator=(const TMainUnits&) = delete;

private:
    const TOrvexCalls& calls_;
};

// The log line of each record count of the default frame.
const char* DefaultLayoutText(int count) {
    switch (count) {
    case 13: return "no WM, no combined";
    case 14: return "combined, no WM";
    case 15: return "WM, no combined";
    case 16: return "WM, combined";
    default: return nullptr;
    }
}

}  // namespace

TModemCallWriter::TModemCallWriter(TApplicationVariables* variables) : Variables(variables), Calls(variables) {}

TCallFileResult TModemCallWriter::WriteCall(const TModemFamily& family, const TModemPreferences& preferences,
                                            TDateTime nextCall) {
    Preferences = &preferences;
    if (!OpenFile(family)) return TCallFileResult::OpenFailed;
    DataLine = DateTimeText(CurrentDateTime()) + QLatin1Char(';') + Variables->ConnectedProduct->FabricationNumber() +
               QLatin1Char(';') + DateTimeText(nextCall) + QLatin1Char(';');
    HeaderLine = QStringLiteral("Call datetime;Serial number;Next call;");
    {
        const TMainUnits mainUnits(Calls);
        // Reset before frame 0, so a previous call's mode does not carry over.
        _KT20Mode = 0;
        for (int frame = 0; frame < kFrameCount; ++frame) SaveFrame(frame);
    }
    DataLine += QStringLiteral("\r\n");
    HeaderLine += QStringLiteral("\r\n");
    // A header line goes out with every record, so a file shared by calls in the same minute
    // repeats it before each data line. If the header write fails, the data line is not attempted.
    const bool written = File.Write(HeaderLine) && File.Write(DataLine);
    if (!written) Trace(LogCategory::Errors, QStringLiteral("TModemModuleThread::Write, ") + File.ErrorText());
    // The file is closed even after a write failure; a failure in either step gives WriteFailed.
    const bool closed = CloseFile();
    return written && closed ? TCallFileResult::Written : TCallFileResult::WriteFailed;
}

bool TModemCallWriter::OpenFile(const TModemFamily& family) {
    Trace(LogCategory::Functions, QStringLiteral("TModemModuleThread::OpenFile"));
    const QString path = ModemCallFilePath(family, CurrentDateTime());
    Trace(LogCategory::Processing, QStringLiteral("filename = ") + path);
    if (!File.Open(path)) {
        Trace(LogCategory::Errors, File.ErrorText());
        Trace(LogCategory::Functions, QStringLiteral("--> TModemModuleThread::OpenFile returns false"));
        return false;
    }
    Trace(LogCategory::Functions, QStringLiteral("--> TModemModuleThread::OpenFile returns true"));
    return true;
}

bool TModemCallWriter::CloseFile() {
    Trace(LogCategory::Functions, QStringLiteral("TModemModuleThread::CloseFile"));
    if (File.Close()) return true;
    Trace(LogCategory::Errors, QStringLiteral("TModemModuleThread::CloseFile, ") + File.ErrorText());
    return false;
}

void TModemCallWriter::LogSaveFrame(int frameNumber) const {
    Trace(LogCategory::Functions, QStringLiteral("TModemModuleThread::SaveFrame, FrameNumber=%1, _KT20Mode=%2")
                                      .arg(frameNumber)
                                      .arg(_KT20Mode));
}

void TModemCallWriter::SaveFrame(int frameNumber) {
    int n = frameNumber;
    Trace(LogCategory::Functions, QStringLiteral("TModemModuleThread::SaveFrame, FrameNumber=%1").arg(n));
    if (Preferences->IsFrameSelected(n)) {
        // In KT20 mode the meter gives the KT20 layout as frame 0.
        if (n == 18 && _KT20Mode == 1) n = 0;
        LogSaveFrame(n);
        if (ReadFrame(n)) {
            if (n == 0 && _KT20Mode == 1) n = 18;
            LogSaveFrame(n);
            const bool waterMeter = Variables->ConnectedProduct->ProductType() == PRODUCTTYPE_WATERMETER;
            if (n == 0 && waterMeter) SaveWaterMeterFrame();
            else if (n == 0) SaveDefaultFrame();
            else if (n == 1) RecordFields(1, 3);
            else if (n >= kFdrFirst && n <= kFdrLast) SaveFDRFrame();
            else if (n == 15) RecordFields(1, 8);
            else if (n == 16) RecordFields(1, 7);
            else if (n == 17) RecordFields(1, 2);
            else if (n == 18) SaveKT20Frame();
            else if (n >= kErrorLogFirst) SaveErrorLog();
        } else {
            // The error column pairs with a single dash, whatever the frame's usual field count.
            HeaderLine += QStringLiteral("Error reading frame %1 ;").arg(n);
            OutputDashes(1);
        }
    } else if (n == 0) {
        // Not written, but the layout decides how frame 18 is read.
        if (!ReadFrame(0)) _KT20Mode = 0;
        else if (Variables->ConnectedProduct->ProductType() == PRODUCTTYPE_WATERMETER)
            _KT20Mode = Calls.HEADER_Generation() == 2 ? 1 : 0;
        else
            _KT20Mode = RecordCount < 13 ? 1 : 0;
    }
    Trace(LogCategory::Functions, QStringLiteral("--> TModemModuleThread::SaveFrame end"));
}

bool TModemCallWriter::ReadFrame(int frameNumber) {
    // Reset first, so after a failed select or request RecordCount is 0 and every RecordField
    // yields a dash.
    RecordCount = 0;
    if (Calls.MBUS_SelectFrame(static_cast<TMBusFrames>(frameNumber)) != ERR_NOERROR) return false;
    if (Calls.MBUS_REQUD2() != ERR_NOERROR) return false;
    RecordCount = Calls.DR_DataRecordNumber();
    // A frame with 0 or 1 records counts as a failed read.
    return RecordCount > 1;
}

bool TModemCallWriter::ReadKT20DefaultLayout() {
    if (ReadFrame(18)) return true;
    // The header keeps pace with the dashes: the frame's error, then "-".
    const int fields = FieldCount(0);
    // FieldCount(0) is 20, giving one error column plus 19 "-;" columns in the header and 20
    // dashes in the data line.
    HeaderLine += QStringLiteral("Error reading frame 0 ;") + QStringLiteral("-;").repeated(fields - 1);
    OutputDashes(fields);
    return false;
}

void TModemCallWriter::SaveDefaultFrame() {
    const auto logLayout = [this] {
        Trace(LogCategory::Functions,
              QStringLiteral("TModemModuleThread::SaveDefaultFrame, DR_DataRecordNumber=%1, _KT20Mode=%2")
                  .arg(RecordCount)
                  .arg(_KT20Mode));
    };
    Trace(LogCategory::Functions, QStringLiteral("TModemModuleThread::SaveDefaultFrame"));
    logLayout();
    // With 12 records or fewer, the frame is reread as frame 18, and RecordCount comes from that
    // read from then on.
    if (RecordCount <= 12) {
        // KT20 mode: the default layout is frame 18.
        _KT20Mode = 1;
        if (!ReadKT20DefaultLayout()) return;
    } else {
        _KT20Mode = 0;
    }
    logLayout();
    RecordFields(1, 8);
    RecordFields(10, 11);
    if (const char* layout = DefaultLayoutText(RecordCount)) {
        Trace(LogCategory::Processing, QString::fromLatin1(layout));
        // For example, 15 records write records 12 and 13, then take the alarm code from record
        // 14.
        RecordFields(12, RecordCount - 2);
        AlarmCodeField(RecordCount - 1);
    } else {
        // A layout of no known length: its alarm code is unknown.
        AlarmCodeField(RecordCount);
    }
    Trace(LogCategory::Functions, QStringLiteral("--> TModemModuleThread::SaveDefaultFrame end"));
}

void TModemCallWriter::SaveWaterMeterFrame() {
    // Generation 2 selects the frame-18 reading, the same test SaveFrame uses for an unselected
    // frame 0.
    if (Calls.HEADER_Generation() == 2) {
        _KT20Mode = 1;
        if (!ReadKT20DefaultLayout()) return;
    } else {
        _KT20Mode = 0;
    }
    RecordFields(1, 9);
    AlarmCodeField(10);
}

void TModemCallWriter::SaveFDRFrame() {
    Trace(LogCategory::Functions, QStringLiteral("TModemModuleThread::SaveFDRFrame"));
    RecordFields(1, 9);
    // Records from 10 are written only when the frame has 11 to 13 records; 12 records add records
    // 10 and 11.
    if (RecordCount >= 11 && RecordCount <= 13) RecordFields(10, RecordCount - 1);
    Trace(LogCategory::Functions, QStringLiteral("TModemModuleThread::SaveFDRFrame end"));
}

void TModemCallWriter::SaveKT20Frame() {
    // Starts from record 0, and the last record is the alarm code; 10 records write 0 to 8 and
    // take the alarm from record 9.
    RecordFields(0, RecordCount - 2);
    AlarmCodeField(RecordCount - 1);
}

void TModemCallWriter::SaveErrorLog() {
    Trace(LogCategory::Functions, QStringLiteral("TModemModuleThread::SaveErrorLog"));
    for (int index = 1; index < Calls.DR_DataRecordNumber(); ++index) RecordField(index);
    Trace(LogCategory::Functions, QStringLiteral("--> TModemModuleThread::SaveErrorLog end"));
}

void TModemCallWriter::RecordField(int index) {
    if (index >= RecordCount) {
        // A short answer: the field stays, so that the two lines still pair.
        HeaderLine += QStringLiteral("-;");
        DataLine += QStringLiteral("-;");
        return;
    }
    HeaderLine += Calls.DR_VIFStr(index) + QLatin1Char(';');
    DataLine += Calls.DR_DataValue(index) + QLatin1Char(';');
}

void TModemCallWriter::RecordFields(int first, int last) {
    for (int index = first; index <= last; ++index) RecordField(index);
}

void TModemCallWriter::AlarmCodeField(int index) {
    HeaderLine += QStringLiteral("Code Alarmes;");
    // The header always names the column; a missing record gives "-".
    DataLine += (index < RecordCount ? Calls.DR_DataValue(index) : QStringLiteral("-")) + QLatin1Char(';');
}

// The number of columns a frame normally produces, used to pad a failed frame 0. Numbers outside 0
// to 23 give 0.
int TModemCallWriter::FieldCount(int frameNumber) const {
    Trace(LogCategory::Functions, QStringLiteral("TModemModuleThread::FieldCount, FrameNumber=%1").arg(frameNumber));
    if (frameNumber < 0 || frameNumber >= kFrameCount) {
        Trace(LogCategory::Errors, QStringLiteral("TModemModuleThread::FieldCount, case default"));
        return 0;
    }
    if (frameNumber == 0) return 20;
    if (frameNumber == 1) return 3;
    if (frameNumber <= kFdrLast) return 12;
    // Indexed from frame 15, so frame 17 gives 2 and frame 19 gives 0.
    constexpr int kFromTariff[] = {8, 7, 2, 10, 0};  // frames 15 to 19
    if (frameNumber < kErrorLogFirst) return kFromTariff[frameNumber - 15];
    return 15;
}

void TModemCallWriter::OutputDashes(int count) {
    Trace(LogCategory::Functions, QStringLiteral("TModemModuleThread::OutputDashes, Count=%1").arg(count));
    // Adds only to the data line; callers add the matching header columns themselves.
    for (int i = 0; i < count; ++i) DataLine += QStringLiteral("-;");
}

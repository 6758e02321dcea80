#pragma once
// What one modem call leaves in its family's call file: the selected M-Bus
// frames of the connected product read one by one, each turned into header
// fields and values by the writer of its layout, then one header line and one
// data line appended to the file. Runs on the call worker's thread, between
// the product's connection and its disconnection; its trace lines carry the
// worker's name.
#include <QString>

#include "configuration_suite/modem/ModemCallFile.h"
#include "configuration_suite/shell/OrvexCalls.h"

class TApplicationVariables;
class TModemPreferences;

enum class TCallFileResult { Written, OpenFailed, WriteFailed };

class TModemCallWriter {
public:
    explicit TModemCallWriter(TApplicationVariables* variables);

    // Reads the frames the preferences select and appends the call's two
    // lines; the control's main units are on only for the frames.
    TCallFileResult WriteCall(const TModemFamily& family, const TModemPreferences& preferences, TDateTime nextCall);

    // The number of fields a frame's layout has; 0 for a number outside 0 to 23.
    int FieldCount(int frameNumber) const;

private:
    bool OpenFile(const TModemFamily& family);
    bool CloseFile();
    void SaveFrame(int frameNumber);
    void SaveDefaultFrame();
    void SaveWaterMeterFrame();
    void SaveFDRFrame();
    void SaveErrorLog();
    void SaveKT20Frame();
    void OutputDashes(int count);
    // Selects and requests the frame; true for an answer of two records or more.
    bool ReadFrame(int frameNumber);
    // The record's value and its VIF text; "-" in both when the answer is shorter.
    void RecordField(int index);
    void RecordFields(int first, int last);
    // The frame's value of the record ("-" past the answer's end) and "Code
    // Alarmes" in the header.
    void AlarmCodeField(int index);
    // Reads the default layout from frame 18 of a product in KT20 mode; false
    // when it fails, after the error and the dashes of a whole default frame.
    bool ReadKT20DefaultLayout();
    void LogSaveFrame(int frameNumber) const;

    TApplicationVariables* const Variables;
    const TOrvexCalls Calls;
    const TModemPreferences* Preferences = nullptr;
    TModemCallFile File;
    int _KT20Mode = 0;
    int RecordCount = 0;  // of the last answer read
    QString HeaderLine;
    QString DataLine;
};

#pragma once
// The suite's client of the control: the connect and disconnect sequences with
// the suite's texts, area and variable access, the stand-alone board's
// commands, the frame list and the configuration check; with the
// code-to-text functions and the frame names.
//
// Every control call can fail apart from its output; a wrapper then answers
// its own failure value (never an OK code). The control pointer is shared:
// any thread takes a copy under the client's lock.
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>

#include "activex/IOrvexX.h"
#include "activex/OrvexTypes.h"

class TApplicationVariables;

class TOrvexClass {
public:
    // Gives the control its settings: main units off, the map folder, its log.
    TOrvexClass(TApplicationVariables* variables, std::shared_ptr<IOrvexX> control);
    ~TOrvexClass();
    TOrvexClass(const TOrvexClass&) = delete;
    TOrvexClass& operator=(const TOrvexClass&) = delete;

    // A new reference to the control (the null control when none was made).
    std::shared_ptr<IOrvexX> OrvexX() const;

    void SetLanguageFile(const QString& path);
    // Opens the direct link on the preferred COM port and connects.
    bool CreateDirectConnection(int speed, bool showErrors);
    // Connects at the preferred primary address on the open link and fills
    // the connected-product record. Any thread.
    bool OrvexConnect(int speed, bool showErrors);
    bool Disconnect();
    bool TerminateDirectConnection();

    // Meter traffic, then a pause of pauseMs (the window thread keeps
    // painting meanwhile).
    TReadStatus ReadArea(TMemoryType memory, const QString& areaName, int pauseMs);
    TWriteArea WriteArea(TMemoryType memory, const QString& areaName, int pauseMs);
    // The value in the area's image (VT_EMPTY when the call fails).
    VARIANT GetVariableValue(TMemoryType memory, const QString& areaName, const QString& variableName);
    QString GetVariableValueAsString(TMemoryType memory, const QString& areaName, const QString& variableName);
    bool SetEEPROMVariableValue(const QString& areaName, const QString& variableName, const VARIANT& value);
    bool SetRAMVariableValue(const QString& areaName, const QString& variableName, const VARIANT& value);

    // True when the stand-alone board reports a fault.
    bool ReadStandAloneStatus();
    // Up to three sendings; a flash command is complete when its pending bit
    // of "STD_Status" is clear.
    bool StandAloneCommand(TINTFStandAloneCommand command, TINTFStandAloneCommandCode code, int parameter,
                           bool reReadStatus);
    bool ReadStandAloneAreas();
    // 0 may be configured, 1 communication error, 2 wrong state, 3 the
    // stand-alone board reports a fault, 4 firmware too old.
    int CheckProductConfigurable();

    // Reads the frame mode and appends the 24 frame names (the standard
    // ones when the mode could not be read).
    void GetFrameList(QStringList& list);
    int GetEnergyDisplayUnit();
    // The frame mode of the last frame list: 0 standard, above 0 KT20,
    // KT20FrameModeUnknown when it could not be read.
    int GetKT20FrameMode() const;
    static constexpr int KT20FrameModeUnknown = -1;

private:
    // Logs a failed call; true when the call succeeded.
    bool Succeeded(HRESULT result, const char* member) const;
    VARIANT ReadVariable(TMemoryType memory, const QString& areaName, const QString& variableName);
    bool SetVariableValue(TMemoryType memory, const QString& areaName, const QString& variableName,
                          const VARIANT& value);
    // The connection error box, after the wait form is hidden.
    void ConnectionError(const QString& text, bool show);

    TApplicationVariables* const Variables;
    std::atomic<int> KT20FrameMode{0};
    mutable std::mutex mutex_;
    std::shared_ptr<IOrvexX> OrvexX_;
};

// Bit/s of a TBaudrate code; 0 for any other code.
int BaudrateToSpeed(int baudrate);
QString ProductTypeToString(int productType);
QString ProductStateToString(int productState);
QString EnergyUnitToString(int energyUnit);
// Appends the 24 frame names in frame order.
void GetDefaultFrameList(QStringList& list);

// Texts across the control's boundary.
BSTR ToBstr(const QString& text);
QString FromBstr(const BSTR& text);
// The variant's integer: its 32-bit payload for the integer types, the number
// in a text, a real cut to an integer; 0 otherwise.
int VariantToInt(const VARIANT& value);
// The variant's single-precision number: a float, a double narrowed, else its integer.
float VariantToFloat(const VARIANT& value);
// The class library's variant to text: numbers in decimal with the locale's
// separator, dates as date and time, booleans "True" or "False".
QString VariantToText(const VARIANT& value);
// Runs the window thread's events but user input until the pause is over;
// another thread just sleeps.
void PumpingPause(int milliseconds);

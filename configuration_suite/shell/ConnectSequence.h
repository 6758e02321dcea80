#pragma once
// The connect sequence of the connection frame, without widgets: from the
// chosen port settings to the frame it opens.
#include <QString>
#include <cstdint>
#include <functional>

class TApplicationVariables;

// The settings chosen on the connection frame.
struct TConnectSettings {
    int COMPort = 1;
    int DTR = 1;
    int RTS = 1;
    int ConnectionType = 0;  // 0 M-Bus repeater, 1 optical plug
    bool USB = false;
};

// A version, generation or test-version text as a byte: read as a decimal
// integer, else as hexadecimal ("F8" gives 248); a text that is neither, or
// does not fit a byte, gives 0 and a warning in the log.
uint8_t VersionTextToByte(const QString& text, const char* name);

// Records the connected product, as the control identifies it, in
// KnownProducts with the current date and time; false when the database
// refused it.
bool RecordConnectedProduct(TApplicationVariables* variables);

class TConnectSequence {
public:
    // The after-connect display of the product found; returns when it ends.
    using TShowProduct = std::function<void(int productType, const QString& fabricationNumber,
                                            const QString& metrologicalVersion, const QString& applicativeVersion)>;

    TConnectSequence(TApplicationVariables* variables, TShowProduct showProduct);

    // Stores the settings, connects at the speed of the connection type,
    // shows and records the product and opens the tools frame (mode 3) or the
    // exploitation frame (mode 4). False when no product was connected.
    bool Execute(const TConnectSettings& settings, uint8_t mode);

private:
    void RecordKnownProduct();

    TApplicationVariables* const Variables;
    const TShowProduct ShowProduct;
};

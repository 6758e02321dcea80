#pragma once
// Identity of the product found by the last successful connect, with the
// features its firmware has. The modem thread's connects fill it too, so
// every access takes the record's lock.
#include <QString>
#include <mutex>
#include <string>

#include "activex/OrvexTypes.h"

struct TProductIdentity {
    TProductType ProductType = PRODUCTTYPE_COMPACT_REMOVABLE;
    QString MetrologicalVersion;  // two hexadecimal digits
    QString ApplicativeVersion;   // two hexadecimal digits
    int ProductState = 0;         // TProductState
    int Speed = 0;                // bit/s
    QString FabricationNumber;
};

class TConnectedProduct {
public:
    TConnectedProduct() = default;
    TConnectedProduct(const TConnectedProduct&) = delete;
    TConnectedProduct& operator=(const TConnectedProduct&) = delete;

    TProductIdentity Identity() const;
    void SetIdentity(const TProductIdentity& identity);

    TProductType ProductType() const;
    QString MetrologicalVersion() const;
    QString ApplicativeVersion() const;
    int ProductState() const;
    int Speed() const;
    void SetSpeed(int speed);
    QString FabricationNumber() const;

    bool IsCompactRemovable() const;
    bool IsAdvanced() const;
    bool IsInterface() const;
    bool IsWaterMeter() const;
    bool IsKT400() const;
    bool IsCalibrable() const;
    QString GetProductTypeName() const;
    // Metrological then applicative version read as one hexadecimal number
    // ("19" and "42" give 0x1942); 0 when they do not form one.
    int GetVersionNumber() const;
    QString GetVirtualSensorVariableName() const;

    bool HasDisplayON() const;
    bool HasDateTimeConfig() const;
    bool HasVirtualSensor() const;
    bool HasVirtualTemps() const;
    bool HasDatalogDate() const;
    bool HasKT320FFOutput() const;

private:
    // Texts are kept as plain strings, so that no implicitly shared text
    // crosses threads: each reader gets its own copy.
    struct TStored {
        TProductType ProductType = PRODUCTTYPE_COMPACT_REMOVABLE;
        std::string MetrologicalVersion;
        std::string ApplicativeVersion;
        int ProductState = 0;
        int Speed = 0;
        std::string FabricationNumber;
    };

    mutable std::mutex mutex_;
    TStored stored_;
};

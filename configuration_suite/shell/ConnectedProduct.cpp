/*
 * Keeps the connected product's identity behind a mutex and answers type and feature questions
 * from it. Every getter locks, copies the stored field and converts std::string to QString on the
 * way out. SetIdentity builds the stored record before taking the lock and then moves it in. Each
 * feature check works on one Identity snapshot, so its type and versions come from the same record
 * even while another thread sets a new one.
 */
#include "configuration_suite/shell/ConnectedProduct.h"

#include "configuration_suite/shell/OrvexClass.h"

namespace {

// The least version with the feature, per product type 0, 1, 2, 5 and 6;
// -1: never; 0: at any version.
struct TThresholds {
    // Each field is compared with VersionNumber. Types that have no field here, such as the
    // interface, never have a feature.
    int Type0, Type1, Type2, Type5, Type6;
};

int VersionNumber(const TProductIdentity& identity) {
    bool ok = false;
    // The texts are joined before parsing: "19" and "42" form "1942", read as 0x1942. An empty or
    // non-hex text leaves ok false and gives 0, which passes only thresholds of 0.
    const int version = (identity.MetrologicalVersion + identity.ApplicativeVersion).toInt(&ok, 16);
    return ok ? version : 0;
}

bool HasFeature(const TProductIdentity& identity, const TThresholds& t) {
    // least stays -1 for any type not listed, so HasFeature is false for it whatever the version.
    int least = -1;
    switch (identity.ProductType) {
        case PRODUCTTYPE_COMPACT_REMOVABLE: least = t.Type0; break;
        case PRODUCTTYPE_STANDARD: least = t.Type1; break;
        case PRODUCTTYPE_ADVANCED: least = t.Type2; break;
        case PRODUCTTYPE_WATERMETER: least = t.Type5; break;
        case PRODUCTTYPE_KT310: least = t.Type6; break;
        default: break;
    }
    // A threshold of -1 never passes. A threshold of 0 passes at every version, even the 0 given
    // for unreadable texts.
    return least >= 0 && VersionNumber(identity) >= least;
}

}  // namespace

TProductIdentity TConnectedProduct::Identity() const {
    std::lock_guard lock(mutex_);
    return {stored_.ProductType,
            QString::fromStdString(stored_.MetrologicalVersion),
            QString::fromStdString(stored_.ApplicativeVersion),
            stored_.ProductState,
            stored_.Speed,
            QString::fromStdString(stored_.FabricationNumber)};
}

void TConnectedProduct::SetIdentity(const TProductIdentity& identity) {
    // The texts are converted outside the lock, so the locked section is only a move.
    TStored stored{identity.ProductType,  identity.MetrologicalVersion.toStdString(),
                   identity.ApplicativeVersion.toStdString(), identity.ProductState,
                   identity.Speed,        identity.FabricationNumber.toStdString()};
    std::lock_guard lock(mutex_);
    stored_ = std::move(stored);
}

TProductType TConnectedProduct::ProductType() const {
    std::lock_guard lock(mutex_);
    return stored_.ProductType;
}

QString TConnectedProduct::MetrologicalVersion() const {
    std::lock_guard lock(mutex_);
    return QString::fromStdString(stored_.MetrologicalVersion);
}

QString TConnectedProduct::ApplicativeVersion() const {
    std::lock_guard lock(mutex_);
    return QString::fromStdString(stored_.ApplicativeVersion);
}

int TConnectedProduct::ProductState() const {
    std::lock_guard lock(mutex_);
    return stored_.ProductState;
}

int TConnectedProduct::Speed() const {
    std::lock_guard lock(mutex_);
    return stored_.Speed;
}

// Only the speed changes under the lock; the rest of the identity stays as last set.
void TConnectedProduct::SetSpeed(int speed) {
    std::lock_guard lock(mutex_);
    stored_.Speed = speed;
}

QString TConnectedProduct::FabricationNumber() const {
    std::lock_guard lock(mutex_);
    return QString::fromStdString(stored_.FabricationNumber);
}

// Each of these tests reads the type through ProductType, taking the lock once.
bool TConnectedProduct::IsCompactRemovable() const { return ProductType() == PRODUCTTYPE_COMPACT_REMOVABLE; }
bool TConnectedProduct::IsAdvanced() const { return ProductType() == PRODUCTTYPE_ADVANCED; }
bool TConnectedProduct::IsInterface() const { return ProductType() == PRODUCTTYPE_INTERFACE; }
bool TConnectedProduct::IsWaterMeter() const { return ProductType() == PRODUCTTYPE_WATERMETER; }
bool TConnectedProduct::IsKT400() const { return ProductType() == PRODUCTTYPE_KT310; }

// Interface, compact removable and water meter count as calibrable; every other type does not.
bool TConnectedProduct::IsCalibrable() const {
    const TProductType type = ProductType();
    return type == PRODUCTTYPE_INTERFACE || type == PRODUCTTYPE_COMPACT_REMOVABLE || type == PRODUCTTYPE_WATERMETER;
}

QString TConnectedProduct::GetProductTypeName() const {
    return ProductTypeToString(ProductType());
}

int TConnectedProduct::GetVersionNumber() const {
    return VersionNumber(Identity());
}

// The KT310 type answers with the name ending in Enabled; all other types get the shorter name.
QString TConnectedProduct::GetVirtualSensorVariableName() const {
    return IsKT400() ? QStringLiteral("Temp_VirtualSensorEnabled") : QStringLiteral("Temp_VirtualSensor");
}

bool TConnectedProduct::HasDisplayON() const {
    // Thresholds are in the order of types 0, 1, 2, 5 and 6. Display on is never available on type
    // 6 (PRODUCTTYPE_KT310).
    return HasFeature(Identity(), {0x1943, 0x1125, 0x1019, 0x1912, -1});
}

bool TConnectedProduct::HasDateTimeConfig() const {
    return HasFeature(Identity(), {0x1943, 0x1125, 0x1019, 0x1912, 0x3F8});
}

// The virtual sensor exists only on type 2 from 0x1019 and on type 6 at any version.
bool TConnectedProduct::HasVirtualSensor() const {
    return HasFeature(Identity(), {-1, -1, 0x1019, -1, 0});
}

bool TConnectedProduct::HasVirtualTemps() const {
    return HasFeature(Identity(), {0x1945, -1, 0x1021, -1, -1});
}

// These two features exist only on the types whose field here is not -1.
bool TConnectedProduct::HasDatalogDate() const {
    return HasFeature(Identity(), {-1, -1, 0x1019, -1, 0x1015});
}

bool TConnectedProduct::HasKT320FFOutput() const {
    return HasFeature(Identity(), {-1, -1, -1, -1, 0x1018});
}

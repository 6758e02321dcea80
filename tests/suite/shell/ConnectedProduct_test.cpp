/*
 * Checks how TConnectedProduct turns a product identity into feature flags, type predicates, a
 * display name and a combined version number, and what it reports before any identity is set. Each
 * table reuses one product object and calls SetIdentity once per case, so a new identity has to
 * replace every value the previous case left behind. Versions are given as text and read as
 * hexadecimal. For example, "19" and "42" combine into 0x1942, with the metrological version as
 * the high byte.
 */
#include "configuration_suite/shell/ConnectedProduct.h"

#include <gtest/gtest.h>

namespace {

// Gathers the six Has answers so that one EXPECT_EQ compares a whole case; the printer below lets
// gtest show the flags as six 0 or 1 digits when a case fails.
struct TFeatures {
    bool DisplayON, DateTimeConfig, VirtualSensor, VirtualTemps, DatalogDate, KT320FFOutput;
    bool operator==(const TFeatures&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TFeatures& f) {
    return out << f.DisplayON << f.DateTimeConfig << f.VirtualSensor << f.VirtualTemps << f.DatalogDate
               << f.KT320FFOutput;
}

TFeatures FeaturesOf(const TConnectedProduct& product) {
    return {product.HasDisplayON(),  product.HasDateTimeConfig(), product.HasVirtualSensor(),
            product.HasVirtualTemps(), product.HasDatalogDate(),  product.HasKT320FFOutput()};
}

// Builds an identity with only the type and the two version texts filled in; every other field
// keeps its default value.
void Set(TConnectedProduct& product, TProductType type, const char* metrological, const char* applicative) {
    TProductIdentity identity;
    identity.ProductType = type;
    identity.MetrologicalVersion = QString::fromLatin1(metrological);
    identity.ApplicativeVersion = QString::fromLatin1(applicative);
    product.SetIdentity(identity);
}

// Each threshold and the version below it, and the six sample products.
TEST(ConnectedProduct, FeaturesByTypeAndVersion) {
    // Rows come in pairs around each threshold. For the compact type, applicative 43 turns on the
    // display and date-time flags and 45 turns on virtual temperatures. For KT310, 0x03F8 turns on
    // date-time config, 0x1015 datalog date and 0x1018 the KT320FF output, while its virtual
    // sensor is on even with empty versions. Flowmeter and interface show no flag even at high
    // versions.
    const struct {
        TProductType type;
        const char* metrological;
        const char* applicative;
        TFeatures expected;
    } cases[] = {
        {PRODUCTTYPE_COMPACT_REMOVABLE, "19", "42", {false, false, false, false, false, false}},
        {PRODUCTTYPE_COMPACT_REMOVABLE, "19", "43", {true, true, false, false, false, false}},
        {PRODUCTTYPE_COMPACT_REMOVABLE, "19", "44", {true, true, false, false, false, false}},
        {PRODUCTTYPE_COMPACT_REMOVABLE, "19", "45", {true, true, false, true, false, false}},
        {PRODUCTTYPE_STANDARD, "11", "24", {false, false, false, false, false, false}},
        {PRODUCTTYPE_STANDARD, "11", "25", {true, true, false, false, false, false}},
        {PRODUCTTYPE_ADVANCED, "10", "18", {false, false, false, false, false, false}},
        {PRODUCTTYPE_ADVANCED, "10", "19", {true, true, true, false, true, false}},
        {PRODUCTTYPE_ADVANCED, "10", "20", {true, true, true, false, true, false}},
        {PRODUCTTYPE_ADVANCED, "10", "21", {true, true, true, true, true, false}},
        {PRODUCTTYPE_WATERMETER, "19", "11", {false, false, false, false, false, false}},
        {PRODUCTTYPE_WATERMETER, "19", "12", {true, true, false, false, false, false}},
        {PRODUCTTYPE_KT310, "03", "F7", {false, false, true, false, false, false}},
        {PRODUCTTYPE_KT310, "03", "F8", {false, true, true, false, false, false}},
        {PRODUCTTYPE_KT310, "10", "14", {false, true, true, false, false, false}},
        {PRODUCTTYPE_KT310, "10", "15", {false, true, true, false, true, false}},
        {PRODUCTTYPE_KT310, "10", "17", {false, true, true, false, true, false}},
        {PRODUCTTYPE_KT310, "10", "18", {false, true, true, false, true, true}},
        {PRODUCTTYPE_FLOWMETER, "99", "99", {false, false, false, false, false, false}},
        {PRODUCTTYPE_INTERFACE, "20", "10", {false, false, false, false, false, false}},
        // Versions that are no hexadecimal number count as 0.
        {PRODUCTTYPE_ADVANCED, "", "", {false, false, false, false, false, false}},
        {PRODUCTTYPE_ADVANCED, "1G", "21", {false, false, false, false, false, false}},
        {PRODUCTTYPE_KT310, "", "", {false, false, true, false, false, false}},
    };
    TConnectedProduct product;
    for (const auto& c : cases) {
        Set(product, c.type, c.metrological, c.applicative);
        EXPECT_EQ(FeaturesOf(product), c.expected) << c.type << " " << c.metrological << c.applicative;
    }
}

TEST(ConnectedProduct, TypePredicatesNamesAndVersionNumber) {
    const struct {
        TProductType type;
        bool compact, advanced, interface, water, kt400, calibrable;
        const char* name;
    } cases[] = {
        {PRODUCTTYPE_COMPACT_REMOVABLE, true, false, false, false, false, true, "KT Wave 2"},
        {PRODUCTTYPE_STANDARD, false, false, false, false, false, false, "KT21"},
        {PRODUCTTYPE_ADVANCED, false, true, false, false, false, false, "KT25"},
        {PRODUCTTYPE_FLOWMETER, false, false, false, false, false, false, "FlowMeter"},
        {PRODUCTTYPE_INTERFACE, false, false, true, false, false, true, "BELVION Communication Interface"},
        {PRODUCTTYPE_WATERMETER, false, false, false, true, false, true, "KT Static Water Meter"},
        {PRODUCTTYPE_KT310, false, false, false, false, true, false, "KT400"},
        {PRODUCTTYPE_BENCH, false, false, false, false, false, false, "error"},
    };
    TConnectedProduct product;
    for (const auto& c : cases) {
        // The versions are the same for every type, so GetVersionNumber is 0x1942 whatever the
        // type. The bench type has no name and gets "error".
        Set(product, c.type, "19", "42");
        EXPECT_EQ(product.IsCompactRemovable(), c.compact) << c.type;
        EXPECT_EQ(product.IsAdvanced(), c.advanced) << c.type;
        EXPECT_EQ(product.IsInterface(), c.interface) << c.type;
        EXPECT_EQ(product.IsWaterMeter(), c.water) << c.type;
        EXPECT_EQ(product.IsKT400(), c.kt400) << c.type;
        EXPECT_EQ(product.IsCalibrable(), c.calibrable) << c.type;
        EXPECT_EQ(product.GetProductTypeName(), QString::fromLatin1(c.name)) << c.type;
        // Only the KT400 predicate switches the virtual sensor variable to its Enabled name.
        EXPECT_EQ(product.GetVirtualSensorVariableName(),
                  c.kt400 ? QStringLiteral("Temp_VirtualSensorEnabled") : QStringLiteral("Temp_VirtualSensor"));
        EXPECT_EQ(product.GetVersionNumber(), 0x1942);
    }
}

TEST(ConnectedProduct, EmptyUntilSetAndSpeedChangesAlone) {
    TConnectedProduct product;
    // A new product defaults to the compact removable type, empty versions, speed 0 and version
    // number 0.
    EXPECT_EQ(product.ProductType(), PRODUCTTYPE_COMPACT_REMOVABLE);
    EXPECT_TRUE(product.MetrologicalVersion().isEmpty());
    EXPECT_EQ(product.Speed(), 0);
    EXPECT_EQ(product.GetVersionNumber(), 0);
    Set(product, PRODUCTTYPE_ADVANCED, "10", "21");
    // SetSpeed leaves the identity alone: the version number is still 0x1021 after it.
    product.SetSpeed(1200);
    EXPECT_EQ(product.Speed(), 1200);
    EXPECT_EQ(product.GetVersionNumber(), 0x1021);
}

}  // namespace

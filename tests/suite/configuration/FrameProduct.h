#pragma once
// A model frame of the tests over the common frame, and a simulated meter
// of a calculator sample with known common settings.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <memory>
#include <string>

#include "configuration_suite/configuration/FrameRBU_Common.h"
#include "configuration_suite/configuration/SettingEdit.h"
#include "tests/suite/common/ProductRig.h"

// The model's part: the catalogue of its class value, a nominal flow.
class TTestModelFrame : public TFrameRBU_Common {
public:
    TTestModelFrame(TApplicationVariables* variables, int classValue) : TFrameRBU_Common(nullptr), ClassValue(classValue) {
        SetApplicationVariables(variables);
    }
    void FindDisplayConfigurations() override {
        DisplayConfigs->SeekConfigurations(AppVariables->ConnectedProduct->ProductType(), false, ClassValue);
    }
    int GetQp() override { return 1500; }

    QString Text(const char* edit) const { return findChild<QLineEdit*>(QString::fromLatin1(edit))->text(); }
    QColor Colour(const char* edit) const {
        return findChild<TSettingEdit*>(QString::fromLatin1(edit))->Background();
    }
    bool Shown(const char* widget) const { return findChild<QWidget*>(QString::fromLatin1(widget))->isVisibleTo(this); }
    void Click(const char* item) { findChild<QAction*>(QString::fromLatin1(item))->trigger(); }
    QMenu* DisplayMenu() {
        auto* menu = findChild<QMenu*>(QStringLiteral("popDisplayConfigs"));
        popDisplayConfigsPopup();
        return menu;
    }

    // Changed by a test as another pulse weight would change it.
    int ClassValue;
};

inline const sim::Bytes kHeat = {0x00};      // heat, return, 20 °C, display not always on
inline const sim::Bytes kCombined = {0x0B};  // combined, supply, 20 °C, display always on

// The sample meter with known common settings: display kWh, 3 and 3 decimals,
// divider 1; peaks and bonus off in the function mask.
class FrameProduct {
public:
    explicit FrameProduct(const std::string& stem) : rig(stem) {
        sim::SimProductMeter& m = *rig.Meter;
        m.setVariable("Energy_Combined", kHeat);
        m.setVariable("Display_ConfigL1", {0x41, 0x12});
        m.setVariable("Display_ConfigL2", {0xFF, 0x71});
        m.setVariable("Display_ConfigL3", {0x43, 0x00});
        m.setVariable("Mbus_FrameConfig", {0x00, 0x00, 0x03, 0x00});
        m.setVariable("Mbus_PrimaryAddr", {5});
        m.setVariable("Mbus_CustomerNumber", {0x78, 0x56, 0x34, 0x12});
        m.setVariable("WM1_PulseValue", {2});
        m.setVariable("WM2_PulseValue", {4});
        m.setVariable("Peak_IntegTime", {0, 0});
        m.setVariable("Mbus_KT20", {0});
        m.setVariable("Energy_DisplayUnit", {0});
        m.setVariable("Energy_DisplayDecimNb", {3});
        m.setVariable("Volume_DisplayDecimNb", {3});
        m.setVariable("Volume_Fdiv", {1});
    }
    bool Connect() { return rig.Variables->OrvexClass->CreateDirectConnection(2400, true); }
    std::unique_ptr<TTestModelFrame> Read(int classValue, bool fenwira = false) {
        auto frame = std::make_unique<TTestModelFrame>(rig.Variables.get(), classValue);
        frame->FenwiraFlag = fenwira;
        EXPECT_TRUE(frame->GetConfigFromActiveX()) << rig.Ui.Events.join(QLatin1Char('\n')).toStdString();
        return frame;
    }
    bool WriteAreas() {
        TOrvexClass& client = *rig.Variables->OrvexClass;
        return client.WriteArea(MEM_EEPROM, QStringLiteral("DeviceSpecific"), 0) == WRITEAREA_OK &&
               client.WriteArea(MEM_EEPROM, QStringLiteral("Settable"), 0) == WRITEAREA_OK;
    }
    // Little-endian number at the offset of the EEPROM area.
    uint64_t Eeprom(const char* area, size_t offset, size_t size) const {
        const sim::Bytes bytes = rig.Meter->eeprom(uint16_t(rig.Meter->eepromArea(area)->address + offset), size);
        uint64_t value = 0;
        for (size_t i = size; i-- > 0;) value = (value << 8) | bytes[i];
        return value;
    }
    uint64_t L1() const { return Eeprom("DS", 2, 2); }
    uint64_t L2() const { return Eeprom("DS", 4, 2); }
    uint64_t L3() const { return Eeprom("DS", 6, 2); }
    uint64_t FrameConfig() const { return Eeprom("DS", 8, 4); }

    TProductRig rig;
};

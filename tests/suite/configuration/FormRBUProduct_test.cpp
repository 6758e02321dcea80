// The product configuration form end to end: the built control, the
// simulated compact meter on a pseudo-terminal and the suite's database.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

#include "configuration_suite/configuration/FormRBU.h"
#include "configuration_suite/configuration/FrameRBU_Common.h"
#include "configuration_suite/database/OVISDatabase.h"
#include "configuration_suite/database/ProductConfigTables.h"
#include "configuration_suite/labels/LabelApplication.h"
#include "configuration_suite/shell/ConnectSequence.h"
#include "platform/SerialDevice.h"
#include "tests/suite/common/ProductRig.h"
#include "tests/suite/configuration/FormRBUAnsweringUi.h"
#include "tests/suite/database/rig/DatabaseRig.h"

namespace {

class FormRBUProductTest : public ::testing::Test {
protected:
    FormRBUProductTest() : Product("COMPACT_19-45") {
        sim::SimProductMeter& m = *Product.Meter;
        m.setVariable("State_LockedState", {UNLOCKED});
        m.setVariable("Mbus_ManufacturerNb", {'0', '0', '4', '2', '7', '1', '1', '9'});
        m.setVariable("WM1_PulseValue", {0});
        m.setVariable("Flow_Qp_Calculator", {0xDC, 0x05});
        m.setVariable("Energy_DisplayUnit", {0});
        m.setVariable("Energy_DisplayDecimNb", {3});
        m.setVariable("Volume_DisplayDecimNb", {3});
        m.setVariable("Volume_Fdiv", {1});
        Variables = std::make_unique<TApplicationVariables>(nullptr, nullptr);
        Variables->SetShellUi(&Ui);
    }
    ~FormRBUProductTest() override {
        Form.reset();
        Variables->OrvexClass->Disconnect();
        Variables->Database->DisconnectMySQL();
        Variables.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(Variables->Database->ConnectMySQL());
        MySQL = Variables->Database->MySQL;
        ASSERT_TRUE(Variables->OrvexClass->CreateDirectConnection(2400, true));
        ASSERT_TRUE(RecordConnectedProduct(Variables.get()));
    }
    void Open() {
        Form = std::make_unique<TFormRBU>(nullptr, Variables.get());
        QObject::connect(Form.get(), &QDialog::finished, [this] { ++Closed; });
    }
    QStringList Messages() const {
        QStringList messages;
        for (const QString& event : Ui.Events)
            if (event.startsWith(QStringLiteral("Message "))) messages.append(event.mid(8));
        return messages;
    }
    uint8_t EepromByte(const char* variable) const {
        return Product.Meter->eeprom(*Product.Meter->eepromVariable(variable), 1).at(0);
    }

    TSimulatedProduct Product;
    TAnsweringUi Ui;
    std::unique_ptr<TApplicationVariables> Variables;
    MYSQL* MySQL = nullptr;
    std::unique_ptr<TFormRBU> Form;
    int Closed = 0;
};

TEST_F(FormRBUProductTest, TheCompactSampleIsReadChangedConfiguredAndRecorded) {
    QTemporaryDir pdfs;
    ASSERT_TRUE(SetLabelOutput(pdfs.path()));
    Open();
    ASSERT_TRUE(Form->ProductLoaded) << Ui.Events.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Rows(MySQL, "SELECT IUCONFIG_Status, (SELECT COUNT(*) FROM IUConfigsRead) FROM IUConfigs"),
              (TRows{{"1", "1"}}));
    TFrameRBU_Common& frame = *Form->ProductFrame;
    // A template of the product's values with the family's sticker, made active.
    TUserConfigsTable& stored = *Variables->Database->UserConfigs;
    ASSERT_TRUE(frame.SetTemplateConfigIntoDatabase());
    stored.Name = "Zoë Ω";
    stored.StickerTemplates = OV_SAMPLE_PRODUCTS_DIR "/Sticker_KTWave2.lab";
    ASSERT_TRUE(stored.Insert(MySQL));
    Form->findChild<QLabel*>(QStringLiteral("lblActiveTemplate"))->setText(QStringLiteral("Zoë Ω"));
    Form->btApplyTemplateClick();
    EXPECT_EQ(Form->findChild<QLabel*>(QStringLiteral("lblStickerTemplates"))->text(),
              QStringLiteral("Sticker_KTWave2.lab / "));

    frame.findChild<QAction*>(QStringLiteral("N10L1"))->trigger();
    frame.SetDisplayConfiguration(1);
    EXPECT_TRUE(frame.findChild<QLabel*>(QStringLiteral("lblResetFDR"))->isVisibleTo(&frame));
    const int energyDecimals = frame.EnergyDecimals;
    EXPECT_NE(energyDecimals, 3);
    Form->findChild<QCheckBox*>(QStringLiteral("chkPrint"))->setChecked(true);
    Form->findChild<QCheckBox*>(QStringLiteral("chkAutoApply"))->setChecked(true);
    const QString serial = Form->findChild<QLabel*>(QStringLiteral("lblSerialNumber"))->text();
    EXPECT_EQ(Form->findChild<QLabel*>(QStringLiteral("lblQp"))->text(), QStringLiteral("1500 L/h"));
    EXPECT_EQ(serial, QStringLiteral("00427119"));
    // Write the changed template values; printed correctly; another product.
    Ui.Questions = {mrYes, mrYes, mrYes};
    // The next product on the line when the form asks for it.
    ovtest::PseudoTerminal nextPty;
    std::unique_ptr<sim::SimProductMeter> next;
    Ui.OnMessage = [&](const QString& text) {
        if (!text.startsWith(QStringLiteral("Please connect the next product"))) return;
        sim::ProductMeterConfig config = sim::sampleProduct(OV_SAMPLE_PRODUCTS_DIR, "COMPACT_19-45");
        config.fabricationNumber = 0x00000777;
        next = std::make_unique<sim::SimProductMeter>(config);
        next->setVariable("State_LockedState", {UNLOCKED});
        platform::setComPortPath(1, nextPty.slavePath());
        next->start(nextPty.masterFd());
    };
    Ui.Events.clear();
    Form->btWriteClick();

    const QStringList messages = Messages();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.contains(QStringLiteral("Information|<FONT color=\"clGreen\">Configuration successful</FONT>")))
        << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Rows(MySQL, "SELECT CONFIGWRITE_WM1PulseWeight FROM IUConfigsWrite"), (TRows{{"2"}}));
    EXPECT_EQ(EepromByte("WM1_PulseValue"), 2);
    EXPECT_EQ(EepromByte("State_LockedState"), LOCKED);
    EXPECT_EQ(EepromByte("Energy_DisplayDecimNb"), energyDecimals);

    const QStringList printed = QDir(pdfs.path()).entryList({QStringLiteral("*.pdf")});
    ASSERT_EQ(printed.size(), 1);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                             QDir(pdfs.path()).filePath(printed[0]), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString sticker = QString::fromUtf8(text.readAllStandardOutput());
    for (const QString& expected : {serial, QStringLiteral("19"), QStringLiteral("45"), QStringLiteral("Zoë Ω"),
                                    QStringLiteral("10 L")})
        EXPECT_TRUE(sticker.contains(expected)) << expected.toStdString() << " in\n" << sticker.toStdString();

    // The next product: recorded, read into a new entry, the template applied.
    EXPECT_EQ(Closed, 0);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(Form->ProductLoaded);
    EXPECT_EQ(Rows(MySQL, "SELECT COUNT(*) FROM KnownProducts WHERE KNOWNPROD_ManufacturerNumber='00000777'"),
              (TRows{{"1"}}));
    EXPECT_EQ(Rows(MySQL, "SELECT IUCONFIG_ManufacturerNumber, IUCONFIG_Status FROM IUConfigs ORDER BY IUCONFIG_ConfigID"),
              (TRows{{"12345678", "1"}, {"00000777", "1"}}));
    EXPECT_TRUE(Form->ProductFrame->IsTemplateColored());
    next->stop();
}

}  // namespace

// The product configuration form end to end: the built control, the
// simulated compact meter on a pseudo-terminal and the suite's database.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <deque>

#include "configuration_suite/configuration/FormRBU.h"
#include "configuration_suite/configuration/FrameRBU_Common.h"
#include "configuration_suite/database/OVISDatabase.h"
#include "configuration_suite/database/ProductConfigTables.h"
#include "configuration_suite/shell/ConnectSequence.h"
#include "tests/suite/common/ProductRig.h"
#include "tests/suite/database/rig/DatabaseRig.h"

namespace {

// Questions answer from a script, No when it is empty.
class TAnsweringUi : public TRecordingShellUi {
public:
    int MessageDlgEx(const QString& text, TMsgDlgButtons buttons, const QString& title, TGlyphType glyph,
                     int helpContext) override {
        TRecordingShellUi::MessageDlgEx(text, buttons, title, glyph, helpContext);
        if (!buttons.Contains(mbYes)) return mrOk;
        if (Questions.empty()) return mrNo;
        const int answer = Questions.front();
        Questions.pop_front();
        return answer;
    }
    std::deque<int> Questions;
};

// TEMP model frame until the compact frame lands.
class TTempFrame : public TFrameRBU_Common {
public:
    using TFrameRBU_Common::TFrameRBU_Common;
    void FindDisplayConfigurations() override {
        DisplayConfigs->SeekConfigurations(AppVariables->ConnectedProduct->ProductType(), false, 1500);
    }
    int GetQp() override { return 1500; }
};

class FormRBUProductTest : public ::testing::Test {
protected:
    FormRBUProductTest() : Product("COMPACT_19-45") {
        sim::SimProductMeter& m = *Product.Meter;
        m.setVariable("State_LockedState", {UNLOCKED});
        m.setVariable("WM1_PulseValue", {0});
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
        Form = std::make_unique<TFormRBU>(nullptr, Variables.get(), [](TProductType, QWidget* owner) {
            return new TTempFrame(owner);
        });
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
    Open();
    ASSERT_TRUE(Form->ProductLoaded) << Ui.Events.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Rows(MySQL, "SELECT IUCONFIG_Status, (SELECT COUNT(*) FROM IUConfigsRead) FROM IUConfigs"),
              (TRows{{"1", "1"}}));
    TFrameRBU_Common& frame = *Form->ProductFrame;
    frame.findChild<QAction*>(QStringLiteral("N10L1"))->trigger();
    Form->findChild<QCheckBox*>(QStringLiteral("chkLockProduct"))->setChecked(false);
    Ui.Events.clear();
    Form->btWriteClick();

    const QStringList messages = Messages();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.first(), QStringLiteral("Information|<FONT color=\"clGreen\">Configuration successful</FONT>"))
        << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Closed, 1);
    EXPECT_EQ(Rows(MySQL, "SELECT CONFIGWRITE_WM1PulseWeight FROM IUConfigsWrite"), (TRows{{"2"}}));
    EXPECT_EQ(EepromByte("WM1_PulseValue"), 2);
}

}  // namespace

// The instantaneous errors window end to end: the built control and a
// simulated product on a pseudo-terminal whose Error_External and times in
// error a test sets; the window driven by objectName.
#include "configuration_suite/tools/FormErrors.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QToolButton>

#include "configuration_suite/shell/StringTable.h"
#include "tests/suite/common/CapturedLog.h"
#include "tests/suite/common/ModalDriver.h"
#include "tests/suite/common/ProductRig.h"

namespace {

// A product connected, its error word set, the window made over it.
class ErrorsOnProduct {
public:
    // The word is written before connecting; the connection result is stored in Connected rather
    // than asserted, and callers check it with ASSERT_TRUE.
    ErrorsOnProduct(const std::string& stem, uint16_t errorWord) : Rig(stem) {
        SetWord(errorWord);
        Connected = Rig.Variables->OrvexClass->CreateDirectConnection(2400, true);
        Rig.Ui.Events.clear();
    }
    void SetWord(uint16_t word) {
        // The word goes low byte first: 0x1401 is written as {0x01, 0x14}.
        EXPECT_TRUE(Rig.Meter->setVariable("Error_External", {uint8_t(word), uint8_t(word >> 8)}));
    }
    // The form reads the meter while constructed, so anything a test sets on the meter must come
    // before Open.
    void Open() { Form = std::make_unique<TFormErrors>(nullptr, Rig.Variables.get()); }
    QString Text(const QString& label) const { return Form->findChild<QLabel*>(label)->text(); }
    bool Shown(const char* label) const {
        return Form->findChild<QLabel*>(QLatin1String(label))->isVisibleTo(Form.get());
    }
    QString Digits(const char* row, int count) const {
        QString digits;
        // Joins the texts of the numbered labels in order, e.g. lblTemp1 to lblTemp4 for row
        // "lblTemp" and count 4.
        for (int i = 1; i <= count; ++i) digits += Text(QStringLiteral("%1%2").arg(QLatin1String(row)).arg(i));
        return digits;
    }
    void Hover(const char* label) {
        QLabel* digit = Form->findChild<QLabel*>(QLatin1String(label));
        // Enter, then leave, at the same point; the leave lets tests check that the name shown on
        // enter is kept afterwards.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(digit, &enter);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(digit, &leave);
    }

    TProductRig Rig;
    bool Connected = false;
    std::unique_ptr<TFormErrors> Form;
};

TEST(ErrorsWindow, DigitsShowTheErrorWordAsTheMeterDisplaysIt) {
    // Traced rows: 1024 (bit 10) lights lblFlow4; 8192 (bit 13) lights no digit; 32768 (bit 15)
    // only shows lblLowPower. 768 (bits 8 and 9) names "Very dirty transducers" on the water meter
    // and shows no line on the standard product. 0x5DFF has bit 8 without bit 9 and names "Dirty
    // transducers".
    const struct {
        const char* Stem;
        uint16_t Word;
        const char* Temperatures;
        bool LowPower;
        const char* Flows;
        const char* Transducers;  // empty: the line hidden
    } cases[] = {
        {"ADVANCED_10-19", 0, "----", false, "-------", ""},
        {"ADVANCED_10-19", 1024, "----", false, "---4---", ""},
        {"ADVANCED_10-19", 8192, "----", false, "-------", ""},
        {"ADVANCED_10-19", 32768, "----", true, "-------", ""},
        {"WATERMETER_19-12", 768, "----", false, "-------", "Very dirty transducers"},
        {"STANDARD_11-25", 768, "----", false, "-------", ""},
        {"COMPACT_19-45", 0x5DFF, "1234", false, "1234567", "Dirty transducers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Stem) + " " + std::to_string(c.Word));
        // A fresh rig and form per case, since the product stem differs.
        ErrorsOnProduct product(c.Stem, c.Word);
        ASSERT_TRUE(product.Connected);
        product.Open();
        EXPECT_EQ(product.Digits("lblTemp", 4), QLatin1String(c.Temperatures));
        EXPECT_EQ(product.Digits("lblFlow", 7), QLatin1String(c.Flows));
        EXPECT_EQ(product.Shown("lblLowPower"), c.LowPower);
        EXPECT_EQ(product.Shown("lblTrans"), *c.Transducers != '\0');
        if (*c.Transducers != '\0') {
            EXPECT_EQ(product.Text("lblTrans"), QLatin1String(c.Transducers));
        }
        EXPECT_TRUE(product.Rig.Ui.Events.isEmpty()) << product.Rig.Ui.Events.join(u'\n').toStdString();
    }
}

TEST(ErrorsWindow, HoveringADigitNamesItsErrorAndTheNameStays) {
    ErrorsOnProduct product("ADVANCED_10-19", 0x1401);  // bits 0, 10 and 12
    ASSERT_TRUE(product.Connected);
    product.Open();
    const struct {
        const char* Digit;
        const char* Shown;
        const char* Name;
    } hovers[] = {
        {"lblFlow4", "lblFlowError", "US flow"},
        {"lblTemp1", "lblTempError", "Inlet Temperature"},
        {"lblFlow5", "lblFlowError", "No flow for 24 hours"},
        {"lblLowPower", "lblFlowError", "No flow for 24 hours"},  // "P" names nothing
        {"lblFlow1", "lblFlowError", "-"},
        {"lblTemp2", "lblTempError", "-"},
    };
    // A digit whose bit is clear, such as lblFlow1 and lblTemp2 here, names "-". Each name lands
    // in its own row's label, flow or temperature.
    for (const auto& h : hovers) {
        product.Hover(h.Digit);
        EXPECT_EQ(product.Text(QLatin1String(h.Shown)), QLatin1String(h.Name)) << h.Digit;
    }
    // Refresh keeps the names.
    product.Hover("lblFlow4");
    product.Form->findChild<QToolButton*>(QStringLiteral("btRefresh"))->click();
    EXPECT_EQ(product.Text("lblFlowError"), QStringLiteral("US flow"));
    // No override cursor remains after Refresh, so any wait cursor set during the reading was
    // restored.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(ErrorsWindow, TimesInErrorInHoursTheWaterMetersThirdIsTheTamperTime) {
    const struct {
        const char* Stem;
        const char* Third;
        const char* Title;
    } cases[] = {
        {"ADVANCED_10-19", "Error_PowerFailedTime", "Power failed :"},
        {"WATERMETER_19-12", "Error_TamperTime", "Tamper time :"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stem);
        ErrorsOnProduct product(c.Stem, 0);
        ASSERT_TRUE(product.Connected);
        // Each time is three bytes, low byte first.
        product.Rig.Meter->setVariable("Error_MetroTime", {5, 0, 0});
        product.Rig.Meter->setVariable("Error_OverflowTime", {0x10, 0x27, 0});  // 10000
        product.Rig.Meter->setVariable(c.Third, {7, 0, 0});
        // Through the exploitation frame's way: the window made and shown by name.
        WhenModal([&](QWidget* window) {
            EXPECT_EQ(window->objectName(), QStringLiteral("TFormErrors"));
            EXPECT_EQ(window->findChild<QLabel*>("lblMetro")->text(), QStringLiteral("5 Hours"));
            EXPECT_EQ(window->findChild<QLabel*>("lblOverflow")->text(), QStringLiteral("10000 Hours"));
            EXPECT_EQ(window->findChild<QLabel*>("lblPowerFailed")->text(), QStringLiteral("7 Hours"));
            // On both products the third time sits in lblPowerFailed; only its title differs.
            EXPECT_EQ(window->findChild<QLabel*>("lblPowerFailedTitle")->text(), QLatin1String(c.Title));
            window->findChild<QToolButton*>("btCancel")->click();
        }, 30000);
        EXPECT_TRUE(product.Rig.Variables->ToolWindows->OpenModal(QStringLiteral("TFormErrors"), nullptr));
    }
}

// Opened on a meter that does not answer: no digit shows its design-time
// text, nothing reads as an active error, and the failure is told.
TEST(ErrorsWindow, OnASilentMeterTheDigitsStayNeutralAndTheFailureIsTold) {
    // 0xFFFF would light every digit if it were read; with the meter silent, each digit must stay
    // "-".
    ErrorsOnProduct product("WATERMETER_19-12", 0xFFFF);
    ASSERT_TRUE(product.Connected);
    sim::ProductMeterFaults faults;
    faults.silent = true;
    product.Rig.Meter->setFaults(faults);
    product.Open();
    const QString error = QStringLiteral("Message Error|<FONT color=\"clRed\"><B>Communication error</B></FONT>");
    // Two error messages are raised while the form is made.
    EXPECT_EQ(product.Rig.Ui.Events, (QStringList{error, error}));
    EXPECT_EQ(product.Digits("lblTemp", 4), QStringLiteral("----"));
    EXPECT_EQ(product.Digits("lblFlow", 7), QStringLiteral("-------"));
    EXPECT_FALSE(product.Shown("lblLowPower"));
    EXPECT_FALSE(product.Shown("lblTrans"));
    EXPECT_EQ(product.Text("lblMetro"), QStringLiteral("-"));
    // With nothing read, hovering names nothing in either label.
    for (const char* digit : {"lblTemp3", "lblFlow4"}) product.Hover(digit);
    EXPECT_EQ(product.Text("lblTempError"), QStringLiteral("-"));
    EXPECT_EQ(product.Text("lblFlowError"), QStringLiteral("-"));
}

TEST(ErrorsWindow, AFailedErrorWordReadSaysSoAndTheDigitsKeepWhatTheyShowed) {
    ErrorsOnProduct product("ADVANCED_10-19", 0x0011);
    ASSERT_TRUE(product.Connected);
    // Capturing starts here, so the log covers the first read at Open.
    TCapturedLog log;
    product.Open();
    ASSERT_EQ(product.Digits("lblTemp", 4), QStringLiteral("1---"));
    ASSERT_EQ(product.Digits("lblFlow", 7), QStringLiteral("1------"));
    // The log shows the times read before the error word, and the word written in decimal: 0x0011
    // as 17.
    EXPECT_EQ(log.Lines().filter("TFormErrors").join(u'\n') + u'\n' + log.Lines().filter("external_errors").join(u'\n'),
              QStringLiteral("Functions - TFormErrors::RefreshTimes\n"
                             "Functions - --> TFormErrors::RefreshTimes returns true\n"
                             "Functions - TFormErrors::RefreshErrors\n"
                             "Functions - TFormErrors::RefreshErrors returns true\n"
                             "Processing - external_errors = 17"));

    // The error word's read goes unanswered; the times' read still works.
    product.SetWord(0);
    sim::ProductMeterFaults faults;
    // Only reads at Error_External's RAM address go unanswered, so the times still read and
    // exactly one message is raised.
    faults.silentRamReadAt = static_cast<uint16_t>(*product.Rig.Meter->ramVariable("Error_External"));
    product.Rig.Meter->setFaults(faults);
    product.Form->findChild<QToolButton*>(QStringLiteral("btRefresh"))->click();
    EXPECT_EQ(product.Rig.Ui.Events,
              QStringList{QStringLiteral("Message Error|<FONT color=\"clRed\"><B>Communication error</B></FONT>")});
    // The digits keep 0x0011's bits 0 and 4 instead of clearing to the word 0 now on the meter.
    EXPECT_EQ(product.Digits("lblTemp", 4), QStringLiteral("1---"));
    EXPECT_EQ(product.Digits("lblFlow", 7), QStringLiteral("1------"));
}

}  // namespace

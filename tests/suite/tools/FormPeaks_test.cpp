// The peaks window end to end on a simulated KT25: the peaks set in the
// meter, the integration time and the reset sent as maker commands.
#include "configuration_suite/tools/FormPeaks.h"

#include <QSpinBox>

#include "mbus/FormatSettings.h"
#include "tests/suite/tools/MeterToolRig.h"

namespace {

using Peaks = TMeterTool<TFormPeaks>;

// The two cases swap tiny and ordinary values between the three quantities, so each label is seen
// both with and without an exponent; power and flow expect a three-digit exponent ("1E-006") while
// the temperature expects "1E-6".
TEST(PeaksWindow, ValuesInTheGeneralFormatAndDatesWithoutAMidnightTime) {
    const struct {
        float Power, Flow, Tin;
        const char *PowerText, *FlowText, *TinText;
    } cases[] = {
        {12.345678f, 0.000001f, 65.5f, "12.34568 kW", "1E-006 m3/h", "65.5 °C"},
        {0.000001f, 1234.5f, 0.000001f, "1E-006 kW", "1234.5 m3/h", "1E-6 °C"},
    };
    for (const auto& c : cases) {
        // Each case builds a fresh window on its own simulated meter, so nothing read in one case
        // carries into the next.
        Peaks peaks("ADVANCED_10-16");
        ASSERT_TRUE(peaks.Connected);
        sim::SimProductMeter& meter = *peaks.Rig.Meter;
        ASSERT_TRUE(meter.setVariable("Peak_AvgePower", sim::floatBytes(c.Power)));
        ASSERT_TRUE(meter.setVariable("Peak_AvgeFlow", sim::floatBytes(c.Flow)));
        ASSERT_TRUE(meter.setVariable("Peak_AvgeTin", sim::floatBytes(c.Tin)));
        // Peak dates: power at 10:30, flow at exactly midnight, inlet temperature at 23:59.
        ASSERT_TRUE(meter.setVariable("Peak_DatePower", TypeFBytes(2026, 3, 14, 10, 30)));
        ASSERT_TRUE(meter.setVariable("Peak_DateFlow", TypeFBytes(2026, 3, 15, 0, 0)));
        ASSERT_TRUE(meter.setVariable("Peak_DateTin", TypeFBytes(2025, 12, 31, 23, 59)));
        // Integration time as two bytes, low byte first: 0x3C is 60, the minutes the spin box must
        // show.
        ASSERT_TRUE(meter.setVariable("Peak_IntegTime", {0x3C, 0}));
        peaks.Open();
        // Any message raised while opening is printed on failure.
        EXPECT_TRUE(peaks.Rig.Ui.Events.isEmpty()) << peaks.Rig.Ui.Events.join('\n').toStdString();
        EXPECT_EQ(peaks.Text("lblPowerPeakValue"), QString::fromUtf8(c.PowerText));
        EXPECT_EQ(peaks.Text("lblFlowPeakValue"), QString::fromUtf8(c.FlowText));
        EXPECT_EQ(peaks.Text("lblTempPeakValue"), QString::fromUtf8(c.TinText));
        EXPECT_EQ(peaks.Text("lblPowerPeakDate"), DateTimeText(EncodeDateTime(2026, 3, 14, 10, 30)));
        EXPECT_EQ(peaks.Text("lblFlowPeakDate"), DateTimeText(EncodeDateTime(2026, 3, 15)));
        // The midnight flow date is expected as a date only, with no colon, while the 23:59 one
        // keeps its time.
        EXPECT_FALSE(peaks.Text("lblFlowPeakDate").contains(':'));
        EXPECT_TRUE(peaks.Text("lblTempPeakDate").contains(':'));
        EXPECT_EQ(peaks.Child<QSpinBox>("spinIntegTime")->value(), 60);
        // An integration time that was read enables Configure; the silent-meter test below shows
        // the opposite.
        EXPECT_TRUE(peaks.Child("btConfigure")->isEnabled());
    }
}

TEST(PeaksWindow, ConfigureAsksBeforeSwitchingTheIntegrationOffAndChecksTheRange) {
    Peaks peaks("ADVANCED_10-16");
    ASSERT_TRUE(peaks.Connected);
    peaks.Open();
    auto* spin = peaks.Child<QSpinBox>("spinIntegTime");
    // The confirmation text is the message kind, a bar, then two strings joined by an HTML break.
    const QString question = QStringLiteral("Message Confirmation|") + LoadStr(15351) + QStringLiteral("<BR>") +
                             LoadStr(1200);
    // Zero switches the integration off and asks first; 1440 further down is sent without a
    // question.
    spin->setValue(0);
    for (int answer : {mrNo, mrOk, mrCancel}) {  // No, or the box closed
        // Click returns the messages raised, handing the queued answers to the questions in turn;
        // every answer other than Yes stops before any command is sent.
        EXPECT_EQ(peaks.Click("btConfigure", {answer}), QStringList{question}) << answer;
        EXPECT_EQ(peaks.Rig.Ui.LastGlyph, gtConfirmation);
        EXPECT_TRUE(peaks.Commands().empty());
    }
    // After Yes, one command carries the minutes low byte first, here 0 as 0x00 0x00.
    EXPECT_EQ(peaks.Click("btConfigure", {mrYes}), (QStringList{question, InfoEvent(LoadStr(1204))}));
    EXPECT_EQ(peaks.Commands(), (std::vector<sim::Bytes>{{0x51, 0x0F, 0x02, 0x00, 0x00}}));

    spin->setValue(1440);
    EXPECT_EQ(peaks.Click("btConfigure"), QStringList{InfoEvent(LoadStr(1204))});
    // 1440 is 0x05A0, so it is sent low byte first as 0xA0 0x05.
    EXPECT_EQ(peaks.Commands(), (std::vector<sim::Bytes>{{0x51, 0x0F, 0x02, 0xA0, 0x05}}));

    // The spin box holds 0 to 1440 only; the handler's own check for what it cannot hold.
    for (int minutes : {1441, -1}) {
        peaks.Rig.Ui.Events.clear();
        peaks.CommandsBefore = peaks.Rig.Meter->makerCommands().size();
        // Focus is taken away first, so the check below shows that the handler itself puts it back
        // on the spin box.
        spin->clearFocus();
        // Called directly because the spin box cannot hold 1441 or -1; both must raise the range
        // error and send nothing.
        peaks.Form->ConfigureIntegTime(minutes);
        EXPECT_EQ(peaks.Rig.Ui.Events, QStringList{ErrorEvent(LoadStr(15350))}) << minutes;
        EXPECT_EQ(peaks.Form->focusWidget(), spin);
        EXPECT_TRUE(peaks.Commands().empty());
    }
}

TEST(PeaksWindow, ResetAsksAndSendsThePeaksMask) {
    Peaks peaks("ADVANCED_10-16");
    ASSERT_TRUE(peaks.Connected);
    peaks.Open();
    const QString question = QStringLiteral("Message Warning|") + LoadStr(15352) + QStringLiteral("\n") + LoadStr(1201);
    EXPECT_EQ(peaks.Click("btReset", {mrNo}), QStringList{question});
    EXPECT_TRUE(peaks.Commands().empty());
    EXPECT_EQ(peaks.Click("btReset", {mrYes}), (QStringList{question, InfoEvent(LoadStr(1204))}));
    // Reset sends one command ending in 0x02, the peaks mask; the tariff window sends 0x10 in the
    // same place.
    EXPECT_EQ(peaks.Commands(), (std::vector<sim::Bytes>{{0x51, 0x0F, 0x07, 0x02}}));
    // The meter now leaves command 0x07, the third byte of the reset frame, unanswered, so the
    // last message must be the failure error.
    peaks.Rig.Meter->setFaults({.unansweredCommand = 0x07});
    EXPECT_EQ(peaks.Click("btReset", {mrYes}).last(), ErrorEvent(LoadStr(1205)));
}

TEST(PeaksWindow, AnUnreadIntegrationTimeLeavesConfigureDisabled) {
    Peaks peaks("ADVANCED_10-16");
    ASSERT_TRUE(peaks.Connected);
    // A silent meter fails the reads on opening: the first error carries a second string and the
    // next one does not.
    peaks.Rig.Meter->setFaults({.silent = true});
    peaks.Open();
    EXPECT_EQ(peaks.Rig.Ui.Events, (QStringList{ErrorEvent(LoadStr(1075) + "\n" + LoadStr(1077)),
                                                ErrorEvent(LoadStr(1075))}));
    EXPECT_FALSE(peaks.Child("btConfigure")->isEnabled());
    // Unread values show a dash before the unit, and the dates show dashes.
    EXPECT_EQ(peaks.Text("lblPowerPeakValue"), "- kW");
    EXPECT_EQ(peaks.Text("lblTempPeakDate"), "--/--/----");
}

}  // namespace

// The common configuration frame over a scripted control: area read
// failures, a function mask that is no number, the setters' early stop.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "configuration_suite/configuration/FrameRBU_Common.h"
#include "configuration_suite/configuration/SettingEdit.h"
#include "tests/suite/common/SuiteRig.h"

namespace {

// Runs the common frame's reading, writing and setters on the scripted control. The two overridden
// hooks do nothing or return 0, so only the common part's behaviour is observed.
class TScriptedModelFrame : public TFrameRBU_Common {
public:
    explicit TScriptedModelFrame(TApplicationVariables* variables) : TFrameRBU_Common(nullptr) {
        SetApplicationVariables(variables);
    }
    void FindDisplayConfigurations() override {}
    int GetQp() override { return 0; }
    // Looks the edit up by object name, so the name must belong to a QLineEdit child of the frame.
    QString Text(const char* edit) const { return findChild<QLineEdit*>(QString::fromLatin1(edit))->text(); }
};

// Keeps only the recorded control calls that contain SetVariableValue, so an empty result means
// nothing was written to the control.
QStringList SetCalls(const QStringList& calls) { return calls.filter(QStringLiteral("SetVariableValue")); }

struct AreaCase {
    const char* area;
    const char* text;
};

class FrameAreaFailure : public testing::TestWithParam<AreaCase> {};

TEST_P(FrameAreaFailure, ShowsTheAreaAndChangesNoValue) {
    TScriptedSuite suite;
    // Reading the area named by the parameter fails with a communication error, while the other
    // area reads normally.
    suite.Control.Script().ReadStatus[QString::fromLatin1(GetParam().area)] = READSTATUS_COMM_ERROR;
    // A readable Peak value of 15. The empty editPeak and the PeakIntegTime of 0 below then show
    // that the failed read stopped before any model value was taken.
    suite.Control.Script().Values[QStringLiteral("Peak_IntegTime")] = VARIANT::I4(15);
    TScriptedModelFrame frame(suite.Variables.get());
    EXPECT_FALSE(frame.GetConfigFromActiveX());
    // Exactly two UI events, in this order: the wait indicator is hidden, then one error message
    // names the area that failed.
    ASSERT_EQ(suite.Ui.Events.size(), 2);
    EXPECT_EQ(suite.Ui.Events[0], QStringLiteral("HideWait"));
    EXPECT_EQ(suite.Ui.Events[1], QStringLiteral("Message Error|<FONT color=\"clRed\"><B>Communication error\n") +
                                      QString::fromLatin1(GetParam().text) + QStringLiteral("</B></FONT>"));
    EXPECT_TRUE(frame.Text("editPeak").isEmpty());
    EXPECT_EQ(frame.PeakIntegTime, 0);
}

INSTANTIATE_TEST_SUITE_P(Areas, FrameAreaFailure,
                         testing::Values(AreaCase{"Settable", "Unable to read Settable area"},
                                         AreaCase{"Variable", "Unable to read Variable area"}),
                         [](const testing::TestParamInfo<AreaCase>& info) { return std::string(info.param.area); });

TEST(FrameRBU_Common, AFunctionMaskThatIsNoNumberFailsWithoutAChange) {
    TScriptedSuite suite;
    // The function mask arrives as the string 12AB, which does not parse as a number, so the read
    // must fail even though Peak_IntegTime is readable.
    suite.Control.Script().Values[QStringLiteral("Mbus_FrameConfig")] = VARIANT::Str(ToBstr(QStringLiteral("12AB")));
    suite.Control.Script().Values[QStringLiteral("Peak_IntegTime")] = VARIANT::I4(15);
    TScriptedModelFrame frame(suite.Variables.get());
    EXPECT_FALSE(frame.GetConfigFromActiveX());
    EXPECT_TRUE(frame.Text("editPeak").isEmpty());
    // After a failed read, writing is refused too. The check is that no SetVariableValue call
    // reached the control, and every recorded call is printed if one did.
    EXPECT_FALSE(frame.SetConfigIntoActiveX(false));
    EXPECT_TRUE(SetCalls(suite.Control.Calls()).isEmpty()) << suite.Control.Calls().join(QLatin1Char('\n')).toStdString();
}

// Each setter stops early when its value equals the stored one and the edit already shows text. A
// real change clears the template colouring, which the date-time setter never does.
TEST(FrameRBU_Common, SettersStopOnAShownEqualValue) {
    TScriptedSuite suite;
    TScriptedModelFrame frame(suite.Variables.get());
    frame.SetPeak(0);  // the same value on an empty edit is shown
    EXPECT_EQ(frame.Text("editPeak"), QStringLiteral("Desactivated"));
    frame.SetColors(true);
    frame.SetPeak(0);  // unchanged: the colours stay
    EXPECT_TRUE(frame.IsTemplateColored());
    frame.SetCoolingTh(1);
    frame.SetCoolingTh(7);  // no text of its own: the text stays
    // 25°C is the text left from code 1, while the stored code has moved to 7 and that change
    // cleared the colours.
    EXPECT_EQ(frame.Text("editCoolingTh"), QStringLiteral("25°C"));
    EXPECT_EQ(frame.CoolingThCode, 7);
    EXPECT_FALSE(frame.IsTemplateColored());
    frame.SetDisplayON(0);
    // Going from 0 to 1 is a change, so the edit is rewritten to Yes.
    frame.SetDisplayON(1);
    EXPECT_EQ(frame.Text("editDisplayON"), QStringLiteral("Yes"));
    frame.SetColors(true);
    frame.SetDateTime(46000.5);  // the clock does not recolour
    EXPECT_TRUE(frame.IsTemplateColored());
    // The date-time value is stored exactly as it was passed in.
    EXPECT_EQ(frame.DateTime, 46000.5);
}

}  // namespace

// The KT25 and KT400 configuration frame over a scripted control: a refused
// value ends the writing; the sticker gets the common variables.
#include <gtest/gtest.h>

#include "configuration_suite/configuration/FrameRBU_KT25.h"
#include "configuration_suite/shell/ConnectedProduct.h"
#include "configuration_suite/shell/OrvexClass.h"
#include "tests/suite/common/CapturedLog.h"
#include "tests/suite/common/RecordingLabelApplication.h"
#include "tests/suite/common/SuiteRig.h"

namespace {

// The variable names of the frame's writes, in order.
QStringList WrittenNames(const QStringList& calls) {
    // Keeps only the recorded calls that contain SetVariableValue and takes the fourth
    // space-separated field of each, which is the variable name, so the list follows the order in
    // which the frame wrote.
    QStringList names;
    for (const QString& call : calls.filter(QStringLiteral("SetVariableValue")))
        names.append(call.section(QLatin1Char(' '), 3, 3));
    return names;
}

// The script makes Mbus_FrameConfig read as "0" and refuses Mbus_Baudrate_2 with
// SETVALUE_VARIABLE_NOT_FOUND. The identity is an advanced product with metrological version 10
// and applicative version 21.
TEST(FrameRBU_KT25, TheFirstRefusedValueEndsTheWriting) {
    TScriptedSuite suite;
    TScriptedOrvexX::TScript& script = suite.Control.Script();
    script.Values[QStringLiteral("Mbus_FrameConfig")] = VARIANT::Str(ToBstr(QStringLiteral("0")));
    script.SetResults[QStringLiteral("Mbus_Baudrate_2")] = SETVALUE_VARIABLE_NOT_FOUND;
    TProductIdentity kt25;
    kt25.ProductType = PRODUCTTYPE_ADVANCED;
    kt25.MetrologicalVersion = QStringLiteral("10");
    kt25.ApplicativeVersion = QStringLiteral("21");
    suite.Variables->ConnectedProduct->SetIdentity(kt25);

    TFrameRBU_KT25 frame(nullptr);
    frame.SetApplicationVariables(suite.Variables.get());
    TCapturedLog log;
    ASSERT_TRUE(frame.GetConfigFromActiveX());
    // Only the frame's own trace lines are compared. The SetColors entries are dropped, so the
    // expected list below holds just the read path, from GetConfigFromActiveX to its end marker.
    QStringList lines = log.Lines().filter(QStringLiteral("TFrameRBU_KT25::"));
    lines.removeIf([](const QString& line) { return line.contains(QStringLiteral("SetColors")); });
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Functions - TFrameRBU_KT25::GetConfigFromActiveX"),
                                  QStringLiteral("Functions - TFrameRBU_KT25::FindDisplayConfigurations"),
                                  QStringLiteral("Functions - TFrameRBU_KT25::SetBaudrate, BaudrateCode=0"),
                                  QStringLiteral("Functions - TFrameRBU_KT25::SetBaudrate, BaudrateCode=0"),
                                  QStringLiteral("Functions - TFrameRBU_KT25::CheckFreqs"),
                                  QStringLiteral("Functions - TFrameRBU_KT25::SetFreqs, FreqType=0"),
                                  QStringLiteral("Functions - TFrameRBU_KT25::GetConfigFromActiveX end")}))
        << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.Lines().contains(QStringLiteral("Processing - Getting pulse weight from product")));
    // The refused Mbus_Baudrate_2 makes the whole write answer false.
    EXPECT_FALSE(frame.SetConfigIntoActiveX(false));
    const QStringList names = WrittenNames(suite.Control.Calls());
    ASSERT_FALSE(names.isEmpty());
    // The last two names are the two baud rate variables. Nothing is written after the refused
    // one, so the refusal ends the writing.
    EXPECT_EQ(names.mid(names.size() - 2), (QStringList{QStringLiteral("Mbus_Baudrate_1"), QStringLiteral("Mbus_Baudrate_2")}));
    EXPECT_TRUE(names.contains(QStringLiteral("Display_ConfigL3")));  // the common part ran first
}

// Application 1 and WM2 weight 5 must come out on the sticker as "Combined" and "250 L". The
// undeclared-by-frame variable OTHER must stay unset.
TEST(FrameRBU_KT25, TheStickerGetsTheCommonVariables) {
    TScriptedSuite suite;
    TFrameRBU_KT25 frame(nullptr);
    frame.SetApplicationVariables(suite.Variables.get());
    frame.SetApplication(1);
    frame.SetWM2(5);
    RecordingLabelApplication labels;
    RecordingLabelApplication::Document& document = labels.Declare(
        QStringLiteral("/labels/kt25.lab"),
        {QStringLiteral("OVIS_APPLICATION"), QStringLiteral("OVIS_WM2_PULSE_WEIGHT"), QStringLiteral("OTHER")});
    TCapturedLog log;
    EXPECT_TRUE(frame.ReplaceCodeSoftVariables(&document));
    EXPECT_EQ(document.Value(QStringLiteral("OVIS_APPLICATION")), QStringLiteral("Combined"));
    EXPECT_EQ(document.Value(QStringLiteral("OVIS_WM2_PULSE_WEIGHT")), QStringLiteral("250 L"));
    // Index 2 is OTHER, the third name declared above.
    EXPECT_FALSE(document.variables[2]->set);
    // The KT25 frame hands the sticker to the common frame, and the common frame's true answer is
    // the result.
    EXPECT_EQ(log.Text(QStringLiteral("ReplaceCodeSoftVariables")),
              "Functions - TFrameRBU_KT25::ReplaceCodeSoftVariables\n"
              "Functions - TFrameRBU_Common::ReplaceCodeSoftVariables\n"
              "Functions - TFrameRBU_Common::ReplaceCodeSoftVariables returns true");
}

}  // namespace

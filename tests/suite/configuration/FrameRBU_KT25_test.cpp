// The KT25 and KT400 configuration frame over a scripted control: a refused
// value ends the writing.
#include <gtest/gtest.h>

#include "configuration_suite/configuration/FrameRBU_KT25.h"
#include "configuration_suite/shell/ConnectedProduct.h"
#include "configuration_suite/shell/OrvexClass.h"
#include "tests/suite/common/SuiteRig.h"

namespace {

// The variable names of the frame's writes, in order.
QStringList WrittenNames(const QStringList& calls) {
    QStringList names;
    for (const QString& call : calls.filter(QStringLiteral("SetVariableValue")))
        names.append(call.section(QLatin1Char(' '), 3, 3));
    return names;
}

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
    ASSERT_TRUE(frame.GetConfigFromActiveX());
    EXPECT_FALSE(frame.SetConfigIntoActiveX(false));
    const QStringList names = WrittenNames(suite.Control.Calls());
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.mid(names.size() - 2), (QStringList{QStringLiteral("Mbus_Baudrate_1"), QStringLiteral("Mbus_Baudrate_2")}));
    EXPECT_TRUE(names.contains(QStringLiteral("Display_ConfigL3")));  // the common part ran first
}

}  // namespace

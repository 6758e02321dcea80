// The reading preferences editor: offsets shown in the largest exact unit and
// stored back, the frames checked, the KT400 tab's frame name, the keep-time
// row and Apply against Close.
#include "configuration_suite/modem/FormModemModuleConfig.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include "configuration_suite/modem/FrameProductModemConfig.h"
#include "configuration_suite/shell/StringTable.h"
#include "tests/suite/common/SuiteRig.h"

namespace {

// Number of families with preferences, one per tab of the editor, indexed 0 to 4.
constexpr int kFamilies = 5;

class FormModemModuleConfigTest : public ::testing::Test {
protected:
    // The live preferences object of a family, held by the suite's user preferences.
    TModemPreferences& Preferences(int family) { return *suite.Variables->UserPreferences->ModemPreferences[family]; }
    // The preferences as the registry holds them, read again.
    TModemPreferences Stored(int family) { return TModemPreferences(Preferences(family).SubKey); }

    template <class T>
    static T* Child(QWidget* parent, const char* name) {
        T* child = parent->findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // Collects the texts of the ticked items in a frame's list, in list order.
    static QStringList Checked(QWidget* frame) {
        QStringList checked;
        const QListWidget* list = Child<QListWidget>(frame, "chkgrpFrames");
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked) checked << list->item(i)->text();
        return checked;
    }

    TScriptedSuite suite;
};

}  // namespace

TEST_F(FormModemModuleConfigTest, OffsetsShowInTheLargestExactUnitAndGoBackThroughTheRegistry) {
    // Offsets work as hour 60, day 1440, month 43200 and year 525600. So 1051200 is exactly two
    // years and 10080 seven days. 90 is no whole number of hours, so it shows as 1 hour and Apply
    // stores 60.
    struct Case {
        int offset;
        int number;
        const char* unit;
        int stored;
    };
    const Case cases[] = {
        {43200, 1, "month", 43200}, {86400, 2, "month", 86400}, {1051200, 2, "year", 1051200},
        {10080, 7, "day", 10080},   {120, 2, "hour", 120},      {90, 1, "hour", 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        // Every family gets the same offset and is saved, then the set is reloaded, so the form
        // reads what the registry holds.
        for (int family = 0; family < kFamilies; ++family) {
            Preferences(family).NextCallOfset = c.offset;
            ASSERT_TRUE(Preferences(family).Save());
        }
        suite.Variables->UserPreferences->Load();
        TFormModemModuleConfig form(nullptr, suite.Variables.get());
        // Both tabs are expected to show the same number and unit for the same offset.
        for (const char* name : {"KTWave2Config", "KT400Config"}) {
            QWidget* frame = Child<QWidget>(&form, name);
            EXPECT_EQ(Child<QSpinBox>(frame, "spinNumber")->value(), c.number);
            EXPECT_EQ(Child<QComboBox>(frame, "cboUnit")->currentText(), QLatin1String(c.unit));
        }
        Child<QToolButton>(&form, "btApply")->click();
        EXPECT_EQ(suite.Ui.Events.last(),
                  QStringLiteral("Message Information|<FONT color=\"clGreen\">Parameters saved successfully</FONT>"));
        // Apply must write all five families, each with number times unit rebuilt from the form.
        for (int family = 0; family < kFamilies; ++family) EXPECT_EQ(Stored(family).NextCallOfset, c.stored);
    }
}

TEST_F(FormModemModuleConfigTest, TheTabsShowTheirFamiliesAndApplyStoresEveryTab) {
    // Family 0 is the KT Wave 2 tab and family 4 the KT400 tab, as the caption order below shows.
    Preferences(0).SelectedFrames = QStringLiteral("0");
    Preferences(4).SelectedFrames = QStringLiteral("0;15;18");
    Preferences(4).KeepCall = true;
    Preferences(4).KeepTime = 7;
    Preferences(4).SetDatetime = false;
    TFormModemModuleConfig form(nullptr, suite.Variables.get());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Modem Module Configuration"));
    EXPECT_EQ(form.size(), QSize(497, 520));
    const QTabWidget* tabs = Child<QTabWidget>(&form, "AdvPageControl1");
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i) captions << tabs->widget(i)->objectName() + QLatin1Char('|') + tabs->tabText(i);
    EXPECT_EQ(captions, (QStringList{QStringLiteral("tbKTWave2|KT Wave 2"), QStringLiteral("tbKT21|KT21"),
                                     QStringLiteral("tbKT25|KT25"), QStringLiteral("tbKTWM|Static WaterMeter"),
                                     QStringLiteral("tbKT400|KT400")}));
    QWidget* wave = Child<QWidget>(&form, "KTWave2Config");
    QWidget* kt400 = Child<QWidget>(&form, "KT400Config");
    const QListWidget* frames = Child<QListWidget>(wave, "chkgrpFrames");
    ASSERT_EQ(frames->count(), 24);
    // On the Wave 2 list item 18 reads "KT20 Frame", while the same index on the KT400 list is
    // expected to read "KT310 Frame".
    EXPECT_EQ(frames->item(18)->text(), QStringLiteral("KT20 Frame"));
    EXPECT_EQ(Checked(wave), QStringList{QStringLiteral("Default Frame")});
    // SelectedFrames "0;15;18" maps to the item indexes 0, 15 and 18.
    EXPECT_EQ(Checked(kt400), (QStringList{QStringLiteral("Default Frame"), QStringLiteral("Tariff Frame"),
                                           QStringLiteral("KT310 Frame")}));
    EXPECT_TRUE(Child<QCheckBox>(kt400, "chkKeepCall")->isChecked());
    EXPECT_EQ(Child<QSpinBox>(kt400, "spinKeepTime")->value(), 7);
    EXPECT_FALSE(Child<QCheckBox>(kt400, "chkSetDateTime")->isChecked());

    // Greyed, the minutes keep their value.
    Child<QCheckBox>(kt400, "chkKeepCall")->click();
    EXPECT_FALSE(Child<QSpinBox>(kt400, "spinKeepTime")->isEnabled());
    // The label beside the minutes is greyed through its style sheet.
    EXPECT_TRUE(Child<QLabel>(kt400, "lblFor")->styleSheet().contains(QStringLiteral("#c0c0c0")));
    Child<QListWidget>(wave, "chkgrpFrames")->item(0)->setCheckState(Qt::Unchecked);
    Child<QListWidget>(kt400, "chkgrpFrames")->item(16)->setCheckState(Qt::Checked);
    Child<QComboBox>(kt400, "cboUnit")->setCurrentIndex(3);
    Child<QSpinBox>(kt400, "spinNumber")->setValue(200);
    Child<QToolButton>(&form, "btApply")->click();
    EXPECT_EQ(Stored(0).SelectedFrames, QString());
    // The stored list is in ascending index order with 16 between 15 and 18. Unticking the only
    // frame on Wave 2 stores an empty string.
    EXPECT_EQ(Stored(4).SelectedFrames, QStringLiteral("0;15;16;18"));
    EXPECT_FALSE(Stored(4).KeepCall);
    // Unticking keep-call stores false, but the greyed minutes still store 7.
    EXPECT_EQ(Stored(4).KeepTime, 7);
    // Unit index 3 is year: 200 × 525600 = 105120000.
    EXPECT_EQ(Stored(4).NextCallOfset, 105120000);
}

TEST_F(FormModemModuleConfigTest, CloseDropsWhatWasNotApplied) {
    Preferences(2).SelectedFrames = QStringLiteral("0");
    {
        // The form lives only in this block, so it is destroyed before the check below.
        TFormModemModuleConfig form(nullptr, suite.Variables.get());
        Child<QListWidget>(Child<QWidget>(&form, "KT25Config"), "chkgrpFrames")->item(1)->setCheckState(Qt::Checked);
        Child<QToolButton>(&form, "btCancel")->click();
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
    // Read from the live object, not the registry: Close left even the in-memory preferences of
    // family 2, the KT25 tab, untouched.
    EXPECT_EQ(Preferences(2).SelectedFrames, QStringLiteral("0"));
}

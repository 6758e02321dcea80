// The interface language: the list, the value stored per program and user,
// and its effect on the next start.
#include "configuration_suite/shell/FrameParameters.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>

#include "configuration_suite/shell/FormMain.h"
#include "configuration_suite/shell/MainFrameSplash.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "platform/Registry.h"
#include "tests/suite/common/ScriptedOrvexX.h"
#include "tests/suite/common/SuiteRig.h"

namespace {

// Value names under this current-user key are full program paths, and their data is a language
// code.
const std::string LocalesKey = "\\Software\\Belvion\\Locales";
// A path other than the running program's, used to show that values are kept per program.
const std::string OtherProgram = "/opt/other-copy/ovsuite";

std::string ThisProgram() {
    return QCoreApplication::applicationFilePath().toStdString();
}

// The value stored under that program's path; "<none>" when there is none.
std::string Stored(const std::string& program) {
    platform::Registry registry(platform::RegistryRoot::CurrentUser);
    std::string value;
    if (!registry.openKey(LocalesKey, false) || registry.readString(program, value) != platform::RegistryRead::Ok)
        return "<none>";
    return value;
}

void Store(const std::string& program, const std::string& code) {
    platform::Registry registry(platform::RegistryRoot::CurrentUser);
    // ASSERT_TRUE in a void function returns early, so a failed open writes nothing.
    ASSERT_TRUE(registry.openKey(LocalesKey, true));
    ASSERT_TRUE(registry.writeString(program, code));
}

class FrameParametersTest : public testing::Test {
protected:
    // Deletes both programs' values so each test starts with nothing stored; when the key doesn't
    // exist, there is nothing to delete.
    void SetUp() override {
        platform::Registry registry(platform::RegistryRoot::CurrentUser);
        if (registry.openKey(LocalesKey, false)) {
            registry.deleteValue(ThisProgram());
            registry.deleteValue(OtherProgram);
        }
    }
    std::unique_ptr<TFrameParameters> Make() {
        return std::make_unique<TFrameParameters>(nullptr, suite.Variables.get());
    }
    static QComboBox* Combo(TFrameParameters& frame) { return frame.findChild<QComboBox*>("cboGUI"); }
    // Selects by displayed name and clears the recorded UI events, so only the events of the Apply
    // click remain.
    void Apply(TFrameParameters& frame, const QString& name) {
        Combo(frame)->setCurrentIndex(Combo(frame)->findText(name));
        suite.Ui.Events.clear();
        frame.findChild<QAbstractButton*>("btApply")->click();
    }
    // The expected confirmation event: "Message ", title string 1022, "|", then strings 13001 and
    // 11004 on two lines inside a green FONT tag.
    QString Saved() const {
        return "Message " + LoadStr(1022) + "|<FONT color=\"clGreen\">" + LoadStr(13001) + "\n" + LoadStr(11004) +
               "</FONT>";
    }

    TScriptedSuite suite;
};

TEST_F(FrameParametersTest, ListsTheLanguagesInTheirOrderAndNamesCodes) {
    auto frame = Make();
    QStringList items;
    for (int i = 0; i < Combo(*frame)->count(); ++i) items << Combo(*frame)->itemText(i);
    // Each name maps back from its code. The unknown "XX" and the lowercase "de" both give
    // Default, so the lookup is case-sensitive.
    EXPECT_EQ(items, (QStringList{"Default", "English", "French", "German", "Polish", "Romanian"}));
    ASSERT_EQ(frame->Languages.size(), 6u);
    for (size_t i = 0; i < frame->Languages.size(); ++i)
        EXPECT_EQ(frame->LanguageNameOfCode(frame->Languages[i].Code), items[int(i)]);
    EXPECT_EQ(frame->Languages[3].Code, "DE");
    EXPECT_EQ(frame->LanguageNameOfCode("XX"), "Default");
    EXPECT_EQ(frame->LanguageNameOfCode("de"), "Default");
}

TEST_F(FrameParametersTest, NothingStoredShowsDefaultWhichWritesAnEmptyValue) {
    auto frame = Make();
    EXPECT_EQ(Combo(*frame)->currentText(), "Default");
    Apply(*frame, "Default");
    // Default stores an empty string rather than removing the value.
    EXPECT_EQ(Stored(ThisProgram()), "");
    EXPECT_EQ(suite.Ui.Events, QStringList{Saved()});
}

TEST_F(FrameParametersTest, AChoiceIsStoredForThisProgramOnly) {
    Store(OtherProgram, "FR");
    auto frame = Make();
    Apply(*frame, "Polish");
    // Only this program's value changes. ReadLanguageCode and a newly built frame both pick up the
    // stored "PL".
    EXPECT_EQ(Stored(ThisProgram()), "PL");
    EXPECT_EQ(Stored(OtherProgram), "FR");
    EXPECT_EQ(TFrameParameters::ReadLanguageCode(), "PL");
    EXPECT_EQ(Combo(*Make())->currentText(), "Polish");
}

TEST_F(FrameParametersTest, AnUnknownCodeSelectsDefaultAndStaysStored) {
    Store(ThisProgram(), "XX");
    auto frame = Make();
    // The combo shows Default, but loading the frame does not rewrite the unknown code.
    EXPECT_EQ(Combo(*frame)->currentText(), "Default");
    EXPECT_EQ(Stored(ThisProgram()), "XX");
}

TEST_F(FrameParametersTest, CancelShowsTheSplashFrameAndWritesNothing) {
    TMainFrameSplash splash(nullptr, suite.Variables.get());
    // Gives Cancel a splash frame to return to. Index 3 (German) is selected but never applied, so
    // nothing is stored and no event is recorded.
    suite.Variables->OpenWindows->Frames.Splash = &splash;
    auto frame = Make();
    Combo(*frame)->setCurrentIndex(3);
    suite.Ui.Events.clear();
    frame->findChild<QAbstractButton*>("btCancel")->click();
    EXPECT_EQ(suite.Variables->CurrentFrame, &splash);
    EXPECT_TRUE(suite.Ui.Events.isEmpty());
    EXPECT_EQ(Stored(ThisProgram()), "<none>");
}

// German applied, the next start of the suite hands the German M-Bus texts to the control.
TEST(FrameParametersNextStart, GermanPicksTheGermanDescriptionFile) {
    {
        // The inner scope destroys the suite and frame before the form is built, as a new start
        // would.
        TScriptedSuite suite;
        TFrameParameters frame(nullptr, suite.Variables.get());
        auto* combo = frame.findChild<QComboBox*>("cboGUI");
        combo->setCurrentIndex(combo->findText("German"));
        frame.findChild<QAbstractButton*>("btApply")->click();
    }
    TScriptedOrvexX control;
    {
        // control outlives the form, and the deleter that does nothing keeps the form from freeing
        // it.
        TFormMain form([&] { return std::shared_ptr<IOrvexX>(&control, [](IOrvexX*) {}); });
    }
    EXPECT_TRUE(control.Calls().contains("LanguageFile " + GetProgramFolder() + "MBusLNG.DEU"));
}

// The language applied gives, at the next start, the texts of its table
// (the test's own Polish one), English for the numbers it lacks, and the
// M-Bus description file of its code; a language without a table stays English.
TEST(FrameParametersNextStart, TheStoredLanguagesTableAndDescriptionFile) {
    struct Case {
        const char* Name;
        QString About;    // string 1039
        QString Close;    // string 1004, in no test table
        QString MBusFile;
    };
    // Polish has a test table that gives its own 1039 but falls back to English for 1004, and PL
    // uses the default M-Bus file. German has no table, so it stays English but gets MBusLNG.DEU.
    const Case cases[] = {{"Polish", QStringLiteral("O programie"), QStringLiteral("Close"), QStringLiteral("MBusLNG.ini")},
                          {"German", QStringLiteral("About"), QStringLiteral("Close"), QStringLiteral("MBusLNG.DEU")},
                          {"Default", QStringLiteral("About"), QStringLiteral("Close"), QStringLiteral("MBusLNG.ini")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        {
            TScriptedSuite suite;
            TFrameParameters frame(nullptr, suite.Variables.get());
            auto* combo = frame.findChild<QComboBox*>("cboGUI");
            combo->setCurrentIndex(combo->findText(QString::fromLatin1(c.Name)));
            frame.findChild<QAbstractButton*>("btApply")->click();
        }
        // Loads the string table from the stored code, as a start of the program would.
        SetStartLanguage(TFrameParameters::ReadLanguageCode());
        EXPECT_EQ(LoadStr(1039), c.About);
        EXPECT_EQ(LoadStr(1004), c.Close);
        EXPECT_EQ(MBusLanguageFileName(TFrameParameters::ReadLanguageCode()), c.MBusFile);
    }
    // Puts English back so later tests in this process see English strings.
    SetStringLanguage(QStringLiteral("en"));
}

}  // namespace

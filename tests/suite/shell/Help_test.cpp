/*
 * Checks the help window. LoadHelpSection maps a section name to a manual page through
 * THelp::SectionPage, creates or reuses the TFormHelp kept in OpenWindows, and opens the PDF
 * manual there. Each test writes a five-page manual to the program folder and removes it
 * afterwards; errors are the scripted UI events that begin with "Message ". A window reads the
 * manual once, a closed window is freed, and a failed load leaves a hidden window that the next
 * request loads again.
 */
#include "configuration_suite/shell/Help.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QTest>

#include "configuration_suite/shell/FormHelp.h"
#include "configuration_suite/shell/OpenWindows.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "tests/suite/common/SuiteRig.h"

namespace {

QString ManualPath() { return GetProgramFolder() + QLatin1String(TFormHelp::kManualFileName); }

// A manual of five numbered pages.
void WriteManual() {
    // newPage before pages 2 to 5 gives exactly five pages, and the file is finished when painter
    // and writer go out of scope.
    QPdfWriter writer(ManualPath());
    QPainter painter(&writer);
    for (int page = 1; page <= 5; ++page) {
        if (page > 1) writer.newPage();
        painter.drawText(100, 100, QStringLiteral("Page %1").arg(page));
    }
}

class HelpTest : public ::testing::Test {
protected:
    void SetUp() override { WriteManual(); }
    void TearDown() override { QFile::remove(ManualPath()); }

    TFormHelp* HelpForm() const { return Suite.Variables->OpenWindows->HelpForm; }
    QStringList Errors() const { return Suite.Ui.Events.filter(QStringLiteral("Message ")); }

    TScriptedSuite Suite;
};

TEST_F(HelpTest, OpensTheManualAtTheSectionsPageAndReusesTheWindow) {
    THelp& help = *Suite.Variables->Help;
    // An unknown section gives 0, which opens the window at page 1.
    EXPECT_EQ(help.SectionPage("HELP_CONNECTION_FRAME"), 3);
    EXPECT_EQ(help.SectionPage("HELP_MAIN_FORM"), 2);
    EXPECT_EQ(help.SectionPage("NO_SUCH_SECTION"), 0);

    Suite.Variables->LoadHelpSection("HELP_CONNECTION_FRAME");
    TFormHelp* first = HelpForm();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->ManualLoaded());
    EXPECT_EQ(first->CurrentPage(), 3);

    // The file is read once: the second request does without it.
    QFile::remove(ManualPath());
    Suite.Variables->LoadHelpSection("HELP_MAIN_FORM");
    EXPECT_EQ(HelpForm(), first);
    EXPECT_EQ(first->CurrentPage(), 2);
    Suite.Variables->LoadHelpSection("NO_SUCH_SECTION");
    EXPECT_EQ(first->CurrentPage(), 1);
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join("\n").toStdString();
}

TEST_F(HelpTest, PagesAreClampedAndTurnedByTheButtons) {
    Suite.Variables->LoadHelpSection("HELP_CONNECTION_FRAME");
    TFormHelp* form = HelpForm();
    ASSERT_NE(form, nullptr);
    auto click = [form](const char* name) { form->findChild<QAbstractButton*>(name)->click(); };
    // Pages run from 1 to 5 starting at 3. Next stops at 5, Previous stops at 1, and OpenPage
    // clamps 99 to 5 and -3 to 1.
    click("btNextPage");
    EXPECT_EQ(form->CurrentPage(), 4);
    click("btNextPage");
    click("btNextPage");
    EXPECT_EQ(form->CurrentPage(), 5);
    click("btPreviousPage");
    EXPECT_EQ(form->CurrentPage(), 4);
    form->OpenPage(99);
    EXPECT_EQ(form->CurrentPage(), 5);
    form->OpenPage(-3);
    EXPECT_EQ(form->CurrentPage(), 1);
    click("btPreviousPage");
    EXPECT_EQ(form->CurrentPage(), 1);
}

TEST_F(HelpTest, AClosedWindowIsFreedAndTheNextRequestLoadsAgain) {
    Suite.Variables->LoadHelpSection("HELP_MAIN_FORM");
    QPointer<TFormHelp> first = HelpForm();
    ASSERT_FALSE(first.isNull());
    // The window is freed after close returns, so QTRY_VERIFY waits for the guarded pointer to
    // clear; OpenWindows then holds null.
    first->close();
    QTRY_VERIFY(first.isNull());
    EXPECT_EQ(HelpForm(), nullptr);

    // A missing manual: an error naming the file, and the next request tries again.
    QFile::remove(ManualPath());
    Suite.Variables->LoadHelpSection("HELP_MAIN_FORM");
    // One error naming the full path. The window is still created but stays hidden and unloaded.
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors().first().contains(ManualPath()));
    ASSERT_NE(HelpForm(), nullptr);
    EXPECT_FALSE(HelpForm()->ManualLoaded());
    EXPECT_FALSE(HelpForm()->isVisible());

    WriteManual();
    Suite.Variables->LoadHelpSection("HELP_CONNECTION_FRAME");
    EXPECT_TRUE(HelpForm()->ManualLoaded());
    EXPECT_EQ(HelpForm()->CurrentPage(), 3);
    // Once the manual is back, the same window loads it at page 3 and no second error is recorded.
    EXPECT_EQ(Errors().size(), 1);
}

TEST_F(HelpTest, AnUnreadableManualIsAnError) {
    QFile file(ManualPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A file that exists but isn't a PDF must also fail, with an error naming the manual file.
    file.write("not a PDF");
    file.close();
    Suite.Variables->LoadHelpSection("HELP_MAIN_FORM");
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors().first().contains(TFormHelp::kManualFileName));
    EXPECT_FALSE(HelpForm()->ManualLoaded());
}

}  // namespace

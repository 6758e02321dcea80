#include "configuration_suite/shell/ToolWindows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "tests/suite/common/SuiteRig.h"

namespace {

// A stand-in for a later window: counts the live ones, records whether it
// was shown, and takes its ready flag from the test.
class TStandInWindow : public QDialog {
public:
    // Ready is copied from NextReady when the window is built, so a test must set NextReady before
    // opening it.
    TStandInWindow(QWidget* owner, TApplicationVariables* variables)
        : QDialog(owner), Variables(variables), Ready(NextReady) {
        ++Alive;
    }
    ~TStandInWindow() override { --Alive; }

    TApplicationVariables* const Variables;
    const bool Ready;
    static inline bool NextReady = true;
    // Alive is not reset between tests; each test ends expecting it back at 0.
    static inline int Alive = 0;
    static inline int Shown = 0;

protected:
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        ++Shown;
    }
};

// A window whose ready flag has another name.
class TCanShowWindow : public TStandInWindow {
public:
    TCanShowWindow(QWidget* owner, TApplicationVariables* variables)
        : TStandInWindow(owner, variables), CanShow(NextCanShow) {}

    const bool CanShow;
    static inline bool NextCanShow = true;
};

class ToolWindowsTest : public ::testing::Test {
protected:
    // Shown and NextReady are static, so they are reset here to keep them from carrying over from
    // the previous test.
    ToolWindowsTest() {
        TStandInWindow::NextReady = true;
        TStandInWindow::Shown = 0;
        Windows().Register(QStringLiteral("TFormStandIn"), MakeToolWindow<TStandInWindow>);
    }
    TToolWindows& Windows() { return *Suite.Variables->ToolWindows; }

    TScriptedSuite Suite;
};

TEST_F(ToolWindowsTest, AModalWindowOpensUnderTheShadeAndIsFreed) {
    bool shadedWhileShown = false;
    // OpenModal blocks in the dialog's event loop, so this zero-delay timer runs while the window
    // is open. It checks that only the raising shade event has happened, then accepts the dialog
    // to end the loop.
    QTimer::singleShot(0, [&] {
        auto* modal = dynamic_cast<TStandInWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(modal, nullptr);
        shadedWhileShown = Suite.Ui.Events == QStringList{QStringLiteral("Shade 1")};
        modal->accept();
    });
    EXPECT_TRUE(Windows().OpenModal(QStringLiteral("TFormStandIn"), nullptr));
    EXPECT_TRUE(shadedWhileShown);
    EXPECT_EQ(Suite.Ui.Events, (QStringList{QStringLiteral("Shade 1"), QStringLiteral("Shade 0")}));
    EXPECT_EQ(TStandInWindow::Shown, 1);
    EXPECT_EQ(TStandInWindow::Alive, 0);
}

TEST_F(ToolWindowsTest, AWindowThatIsNotReadyIsFreedUnshown) {
    TStandInWindow::NextReady = false;
    // A window that is not ready is still built, so the shade goes up and down around it, but it
    // is never shown and OpenModal returns false.
    EXPECT_FALSE(Windows().OpenModal(QStringLiteral("TFormStandIn"), nullptr));
    EXPECT_EQ(Suite.Ui.Events, (QStringList{QStringLiteral("Shade 1"), QStringLiteral("Shade 0")}));
    EXPECT_EQ(TStandInWindow::Shown, 0);
    EXPECT_EQ(TStandInWindow::Alive, 0);
}

TEST_F(ToolWindowsTest, TheReadyFlagMayBeNamedByAMemberPointer) {
    // The member pointer tells the factory which bool to read as the ready flag.
    Windows().Register(QStringLiteral("TFormCanShow"), MakeToolWindow<TCanShowWindow, &TCanShowWindow::CanShow>);
    // Only the named flag counts: the inherited Ready is true.
    TCanShowWindow::NextCanShow = false;
    EXPECT_FALSE(Windows().OpenModal(QStringLiteral("TFormCanShow"), nullptr));
    EXPECT_EQ(TStandInWindow::Shown, 0);
    EXPECT_EQ(TStandInWindow::Alive, 0);

    TCanShowWindow::NextCanShow = true;
    TStandInWindow::NextReady = false;
    // Closing the modal window ends its loop; OpenModal returns true because the window was shown.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_TRUE(Windows().OpenModal(QStringLiteral("TFormCanShow"), nullptr));
    EXPECT_EQ(TStandInWindow::Shown, 1);
    EXPECT_EQ(TStandInWindow::Alive, 0);
}

TEST_F(ToolWindowsTest, AWindowNotBuiltYetIsSaidSo) {
    // An unregistered name shows one green information message per call, for modal and modeless
    // alike, and raises no shade.
    EXPECT_FALSE(Windows().OpenModal(QStringLiteral("TFormLater"), nullptr));
    EXPECT_FALSE(Windows().OpenModeless(QStringLiteral("TFormLater"), nullptr));
    const QString said = QStringLiteral(
        "Message Information|<FONT color=\"clGreen\">The window TFormLater is not built yet.</FONT>");
    EXPECT_EQ(Suite.Ui.Events, (QStringList{said, said}));
}

TEST_F(ToolWindowsTest, AModelessWindowClearsTheConnectionWhenItClosesAndIsReleased) {
    Suite.Variables->Connected = true;
    ASSERT_TRUE(Windows().OpenModeless(QStringLiteral("TFormStandIn"), nullptr));
    QPointer<QDialog> window = Windows().Modeless();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(Suite.Variables->Connected);

    window->close();
    // Closing schedules deletion. Delivering the pending deferred deletes runs it here without an
    // event loop, and afterwards the window, the registry's pointer and the connection flag are
    // all cleared.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(Windows().Modeless(), nullptr);
    EXPECT_FALSE(Suite.Variables->Connected);
    EXPECT_EQ(TStandInWindow::Alive, 0);
}

TEST_F(ToolWindowsTest, AModelessWindowStillOpenIsClosedWithTheApplicationObject) {
    ASSERT_TRUE(Windows().OpenModeless(QStringLiteral("TFormStandIn"), nullptr));
    EXPECT_EQ(TStandInWindow::Alive, 1);
    // Destroying the application object also deletes a modeless window that is still open.
    Suite.Variables.reset();
    EXPECT_EQ(TStandInWindow::Alive, 0);
}

}  // namespace

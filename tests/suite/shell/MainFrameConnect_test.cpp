// The connection frame end to end: the main window over the built control,
// a simulated meter on COM1, the embedded database, a fresh registry.
#include "configuration_suite/shell/MainFrameConnect.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include "configuration_suite/database/KnownProductsTable.h"
#include "configuration_suite/database/OVISDatabase.h"
#include "configuration_suite/shell/FormAfterConnect.h"
#include "configuration_suite/shell/FormMain.h"
#include "configuration_suite/shell/FormShade.h"
#include "configuration_suite/shell/FormWait.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/components/AdvToolButton.h"
#include "configuration_suite/shell/components/FormHTMLMessageDlg.h"
#include "platform/SerialDevice.h"
#include "tests/suite/common/ProductRig.h"

namespace {

// Watches the windows while a click runs: the texts the wait form shows with
// (seen as it shows: a control call runs no events), the message boxes (each
// answered with its first button) and the after-connect texts (each ended by
// a click on its image).
class TWindowWatch : public QObject {
public:
    // The filter on the wait form catches each Show as it happens, while the 5 ms timer polls for
    // modal windows. The timer fires inside the event loop that a modal dialog's exec runs, which
    // lets Look answer boxes while the click that opened them is still blocked.
    explicit TWindowWatch(TFormMain& form) : form_(form) {
        form_.FormWait()->installEventFilter(this);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start(5);
    }
    // The filter is removed from the wait form, which outlives the watch; the timer stops when its
    // member is destroyed.
    ~TWindowWatch() override { form_.FormWait()->removeEventFilter(this); }

    // Wait form texts, one per Show, in the order shown.
    QStringList WaitTexts;
    // Texts of both HTML and plain message boxes, in the order they became modal.
    QStringList Boxes;
    QStringList AfterConnect;

protected:
    // Returns the base result, so no event is swallowed and the wait form shows as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            WaitTexts.append(form_.FormWait()->findChild<QLabel*>("lblMainMessage")->text());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Handles at most one modal window per tick, chosen by its type; anything else is left alone.
    void Look() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<TFormHTMLMessageDlg*>(modal)) {
            Boxes.append(box->findChild<QLabel*>("HTMLabel1")->text());
            box->findChild<QAbstractButton*>("bt1")->click();
        } else if (auto* plain = qobject_cast<QMessageBox*>(modal)) {
            Boxes.append(plain->text());
            plain->accept();
        } else if (auto* after = qobject_cast<TFormAfterConnect*>(modal)) {
            // A form whose Closed is set may still be the active modal widget until its loop
            // returns; skipping it keeps it from being counted and clicked twice, and the tests
            // count these texts exactly.
            if (after->Closed) return;
            AfterConnect.append(after->findChild<QLabel*>("lblMainMessage")->text());
            QTest::mouseClick(after->findChild<QLabel*>("Image1"), Qt::LeftButton);
        }
    }

    TFormMain& form_;
    QTimer timer_;
};

class MainFrameConnectTest : public ::testing::Test {
protected:
    // Clicking a menu button swaps the page of panelMain; the connect frame must then be the
    // current page.
    void Open(TAdvToolButton* menuButton) {
        menuButton->click();
        Frame = qobject_cast<TMainFrameConnect*>(Current());
        ASSERT_NE(Frame, nullptr);
    }
    // Tests compare this page's objectName to tell which frame the main window moved to.
    QWidget* Current() const { return Form->findChild<QStackedWidget*>("panelMain")->currentWidget(); }
    TApplicationVariables& Variables() const { return *Form->Variables; }
    // Searches only inside Frame, so Open must have run first.
    QComboBox* Combo(const char* name) const { return Frame->findChild<QComboBox*>(name); }
    QAbstractButton* Button(const char* name) const { return Frame->findChild<QAbstractButton*>(name); }
    // The user picks an item with the keyboard.
    static void Choose(QComboBox* box, int index) {
        // Focus first, so the key clicks reach this box.
        box->setFocus();
        // Direction comes from comparing target and current index; the loop stops only when
        // currentIndex equals index, so index must name an existing item.
        const Qt::Key key = index > box->currentIndex() ? Qt::Key_Down : Qt::Key_Up;
        while (box->currentIndex() != index) QTest::keyClick(box, key);
    }

    std::unique_ptr<TFormMain> Form;
    TMainFrameConnect* Frame = nullptr;
};

// The product on COM1 first, so that the main window goes before it.
class ConnectToAProductTest : public MainFrameConnectTest {
protected:
    // Members are built before the constructor body, so the simulated product already exists when
    // the main window is created.
    ConnectToAProductTest() : Product("COMPACT_19-45") {
        Form = std::make_unique<TFormMain>();
        Form->show();
    }

    // The stem's numbers come back as the versions: "COMPACT_19-45" gives MetrologicalVersion 19,
    // ApplicativeVersion 45 and "[19-45]" in the after-connect text.
    TSimulatedProduct Product;
};

// In Mode 4 the database and modem buttons are visible; item 1 of cboConnection sets both DTR and
// RTS to Set.
TEST_F(ConnectToAProductTest, ExploitationConnectsThroughTheOpticalPlug) {
    Open(Form->findChild<TAdvToolButton*>("btExploitation"));
    EXPECT_EQ(Frame->Mode, 4);
    EXPECT_FALSE(Button("btDatabase")->isHidden());
    EXPECT_FALSE(Button("btModem")->isHidden());

    Choose(Combo("cboConnection"), 1);
    const QString set = QStringLiteral("<FONT color=\"clGreen\">Set</FONT>");
    EXPECT_EQ(Combo("cboDTR")->currentText(), set);
    EXPECT_EQ(Combo("cboRTS")->currentText(), set);

    // The click runs the whole connection synchronously, so these two stamps bracket the moment
    // LastConnection is written.
    const TDateTime before = CurrentDateTime();
    TWindowWatch watch(*Form);
    Button("btConnect")->click();
    const TDateTime after = CurrentDateTime();

    EXPECT_EQ(watch.WaitTexts, QStringList{QStringLiteral("Connecting ...")});
    EXPECT_EQ(watch.AfterConnect, QStringList{QStringLiteral("KT Wave 2   [19-45]   [12345678]")});
    EXPECT_TRUE(watch.Boxes.isEmpty()) << watch.Boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(Form->FormWait()->isVisible());
    EXPECT_EQ(Current()->objectName(), QStringLiteral("TMainFrameExploitation"));
    EXPECT_TRUE(Variables().Connected);
    // The product is left at 2400 after connecting.
    EXPECT_EQ(Variables().ConnectedProduct->Speed(), 2400);

    TOVISDatabase& database = *Variables().Database;
    ASSERT_TRUE(database.FindProductInKnownProducts("12345678"));
    EXPECT_EQ(database.KnownProducts->MetrologicalVersion, 19);
    EXPECT_EQ(database.KnownProducts->ApplicativeVersion, 45);
    // A day is 1.0 in TDateTime, so one second is 1/86400, about 1.157e-5; it widens the window on
    // each side so a stamp kept to the second still fits.
    const TDateTime second = 1.0 / 86400;
    EXPECT_GE(database.KnownProducts->LastConnection, before - second);
    EXPECT_LE(database.KnownProducts->LastConnection, after + second);
}

// In Mode 3 the database and modem buttons are hidden; going to item 1 and back to 0 checks that
// DTR and RTS return to Reset.
TEST_F(ConnectToAProductTest, ToolsConnectsFromTheRepeaterSpeedThroughTheScan) {
    Open(Form->findChild<TAdvToolButton*>("btTools"));
    EXPECT_EQ(Frame->Mode, 3);
    EXPECT_TRUE(Button("btDatabase")->isHidden());
    EXPECT_TRUE(Button("btModem")->isHidden());
    Choose(Combo("cboConnection"), 1);
    Choose(Combo("cboConnection"), 0);
    const QString reset = QStringLiteral("<FONT color=\"clRed\">Reset</FONT>");
    EXPECT_EQ(Combo("cboDTR")->currentText(), reset);
    EXPECT_EQ(Combo("cboRTS")->currentText(), reset);

    TWindowWatch watch(*Form);
    Button("btConnect")->click();

    EXPECT_EQ(watch.AfterConnect.size(), 1);
    EXPECT_TRUE(watch.Boxes.isEmpty()) << watch.Boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Current()->objectName(), QStringLiteral("TMainFrameTools"));
    // The meter records every speed it was addressed at: the scan starts at 19200 and its last
    // entry is 2400, where the connection held.
    const std::vector<int> speeds = Product.Meter->heardSpeeds();
    ASSERT_FALSE(speeds.empty());
    EXPECT_EQ(speeds.front(), 19200);
    EXPECT_EQ(speeds.back(), 2400);
    EXPECT_EQ(Variables().ConnectedProduct->Speed(), 2400);
}

// A silent meter makes the connection fail; the preference is set to COM3 before opening, so the
// frame shows COM3 until item 0 picks COM1.
TEST_F(ConnectToAProductTest, NoMeterOnThePortGivesOneErrorBoxAndKeepsTheChosenPort) {
    Product.Meter->setFaults({.silent = true});
    Variables().UserPreferences->COMPort = 3;
    Open(Form->findChild<TAdvToolButton*>("btExploitation"));
    EXPECT_EQ(Combo("cboCOMPort")->currentText(), QStringLiteral("COM3"));
    Choose(Combo("cboCOMPort"), 0);

    TWindowWatch watch(*Form);
    Button("btConnect")->click();

    ASSERT_EQ(watch.Boxes.size(), 1) << watch.Boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(watch.Boxes[0].contains(QStringLiteral("Connection error<BR>No product found.")))
        << watch.Boxes[0].toStdString();
    EXPECT_TRUE(watch.AfterConnect.isEmpty());
    EXPECT_FALSE(Form->FormWait()->isVisible());
    EXPECT_EQ(Current(), Frame);
    EXPECT_FALSE(Variables().Connected);
    // A fresh object loaded from storage, not the in-memory one, proves the chosen COM1 was saved
    // even though the connection failed.
    TUserPreferences stored(&Variables());
    stored.Load();
    EXPECT_EQ(stored.COMPort, 1);
}

TEST_F(ConnectToAProductTest, AMissingDeviceGivesOneErrorBox) {
    // COM1 is pointed at a device path that does not exist, so opening the port fails.
    platform::setComPortPath(1, "/nonexistent/ttyOVIS");
    Open(Form->findChild<TAdvToolButton*>("btExploitation"));

    TWindowWatch watch(*Form);
    Button("btConnect")->click();

    ASSERT_EQ(watch.Boxes.size(), 1) << watch.Boxes.join(QLatin1Char('\n')).toStdString();
    // Either of the two texts is accepted as the one error.
    EXPECT_TRUE(watch.Boxes[0].contains(LoadStr(12005)) || watch.Boxes[0].contains(LoadStr(12006)))
        << watch.Boxes[0].toStdString();
    EXPECT_EQ(Current(), Frame);
    EXPECT_FALSE(Variables().Connected);
}

// A stand-in for the windows of later subsystems.
class TStandInWindow : public QDialog {
public:
    // Keeps the variables so that closeEvent can look at the database.
    TStandInWindow(QWidget* owner, TApplicationVariables* variables) : QDialog(owner), Variables(variables) {}
    // Set from the destructor; being static, it is still readable after the window is gone.
    ~TStandInWindow() override { Freed = true; }

    TApplicationVariables* const Variables;
    static inline bool Freed = false;
    // Whether the database was still open when the window closed.
    static inline bool DatabaseOpenAtClose = false;

protected:
    void closeEvent(QCloseEvent* event) override {
        // A non-null MySQL handle is taken to mean the database is still open.
        DatabaseOpenAtClose = Variables->Database->MySQL != nullptr;
        QDialog::closeEvent(event);
    }
};

class WindowsOfTheFrameTest : public MainFrameConnectTest {
protected:
    WindowsOfTheFrameTest() {
        TStandInWindow::Freed = false;
        Form = std::make_unique<TFormMain>();
        Form->show();
        Variables().ToolWindows->Register(QStringLiteral("TFormModemModule"), MakeToolWindow<TStandInWindow>);
        Variables().ToolWindows->Register(QStringLiteral("TFormDatabase"), MakeToolWindow<TStandInWindow>);
        Open(Form->findChild<TAdvToolButton*>("btExploitation"));
    }
};

TEST_F(WindowsOfTheFrameTest, TheModemModuleStandsInForTheMainWindowUntilItCloses) {
    // Connected is set first, so the test can show that closing the module clears it.
    Variables().Connected = true;
    Button("btModem")->click();
    QPointer<QDialog> module = Variables().ToolWindows->Modeless();
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(module->isVisible());
    EXPECT_FALSE(Form->isVisible());

    module->close();
    // Runs the pending deferred deletes; the QPointer goes null only once the closed module has
    // really been deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_FALSE(Variables().Connected);
    EXPECT_EQ(module, nullptr);
}

TEST_F(WindowsOfTheFrameTest, AtShutDownTheModemModuleClosesBeforeTheDatabase) {
    Button("btModem")->click();
    ASSERT_NE(Variables().ToolWindows->Modeless(), nullptr);
    // Destroying the main window with the modeless module still open must close and free the
    // module while the database is still open.
    Form.reset();
    EXPECT_TRUE(TStandInWindow::Freed);
    EXPECT_TRUE(TStandInWindow::DatabaseOpenAtClose);
}

TEST_F(WindowsOfTheFrameTest, TheDatabaseWindowOpensUnderTheShadeWithTheHourglass) {
    bool shaded = false;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    // A zero timer runs inside the modal loop the database window starts, so the shade and cursor
    // are read while the click is still blocked in it.
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        shaded = Form->FormShade() != nullptr && Form->FormShade()->isVisible();
        if (const QCursor* override = QApplication::overrideCursor()) cursor = override->shape();
        // As the database window does once it shows its first page.
        QApplication::restoreOverrideCursor();
        // Accepting ends the modal loop, letting the click return.
        window->accept();
    });
    Button("btDatabase")->click();
    EXPECT_TRUE(shaded);
    EXPECT_EQ(cursor, Qt::WaitCursor);
    EXPECT_EQ(Form->FormShade(), nullptr);
    EXPECT_TRUE(TStandInWindow::Freed);
    // The null cursor shows the frame set exactly one override, which the restore above undid.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace

// The incoming-call window end to end: the control made in this process, the
// simulated modem on COM1 in front of a simulated KT25, the carrier shared
// through the simulated line; the window opened by its opener and driven by
// the names of its controls.
#include "configuration_suite/modem/FormModemModule.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "tests/suite/modem/rig/ModemRig.h"
#include "tests/suite/modem/rig/ModemWindowProbe.h"

namespace {

class ModemWindowOnProduct {
public:
    // Uses the ADVANCED_10-21 product; pacedBaud is passed on to the rig and is 0 by default.
    explicit ModemWindowOnProduct(int pacedBaud = 0) : Rig("ADVANCED_10-21", true, pacedBaud) {
        // Removes call files from earlier runs, so Files sees only this test's output.
        QDir(GetProgramFolder() + QStringLiteral("modem")).removeRecursively();
        // Shown first, so tests can check that opening the modem window hides it and closing shows
        // it again.
        Rig.MainWindow.show();
        // Opened from a frame of the main window, as the connect frame does.
        Rig.Variables->ToolWindows->OpenModeless(QStringLiteral("TFormModemModule"), new QWidget(&Rig.MainWindow));
        // Form is read back from the opener's modeless slot, so a null Form means the open failed.
        Form = Rig.Variables->ToolWindows->Modeless();
        FormWidget = Form;
    }
    template <class T>
    T* Child(const char* name) { return Probe.Child<T>(name); }
    QStringList Activity() { return Probe.Activity(); }
    bool WaitForActivity(const QString& text) {
        // qWaitFor processes events between polls, so the window's work keeps running while the
        // test waits up to 60 seconds.
        return QTest::qWaitFor([&] { return Activity().contains(text); }, 60000);
    }
    void Start() { Probe.Start(); }
    QString Status() { return Probe.Status(); }
    QColor StatusColour() { return Probe.StatusColour(); }
    // The call files of the KT25 family.
    QStringList Files() {
        // Lists only the KT25 folder and returns bare file names, not paths.
        return QDir(GetProgramFolder() + QStringLiteral("modem/KT25")).entryList(QDir::Files);
    }
    static QByteArray Read(const QString& name) {
        QFile file(GetProgramFolder() + QStringLiteral("modem/KT25/") + name);
        // A missing or unreadable file gives an empty array, which then fails the byte comparison.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TModemRig Rig;
    QDialog* Form = nullptr;
    QWidget* FormWidget = nullptr;
    TModemWindowProbe Probe{FormWidget};
};

// The first activity line after Start, in the window's own markup.
const QString kWaiting = QStringLiteral("<FONT COLOR=\"clBlue\">Waiting for incoming call ...</FONT>");

// Each message is a window of its own, closed as soon as it is shown, as the
// user's OK closes it.
class TShownMessages : public TRecordingShellUi {
public:
    int MessageDlgEx(const QString& text, TMsgDlgButtons buttons, const QString& title, TGlyphType glyph,
                     int helpContext) override {
        // Runs a real modal loop, ended by a zero-delay timer once it starts, before recording
        // through the base class. A test can then see whether a message's nested loop disturbs the
        // program's loop.
        QDialog box;
        QTimer::singleShot(0, &box, [&box] { box.done(1); });
        box.exec();
        return TRecordingShellUi::MessageDlgEx(text, buttons, title, glyph, helpContext);
    }
};

// The M-Bus type F date of four bytes, to the minute.
QDateTime TypeFDate(const sim::Bytes& b) {
    // Example: bytes 1E 0A 2C 3C give minute 30, hour 10, day 12 with year bits 1 and month 12
    // with year bits 24, so year 25 and 2025-12-12 10:30.
    const int minute = b[0] & 0x3F;
    const int hour = b[1] & 0x1F;
    const int day = b[2] & 0x1F;
    const int month = b[3] & 0x0F;
    // The year's low three bits sit at the top of the day byte. Its high four bits sit at the top
    // of the month byte and are shifted down to bits 3 to 6.
    const int year = ((b[2] & 0xE0) >> 5) | ((b[3] & 0xF0) >> 1);
    return QDateTime(QDate(2000 + year, month, day), QTime(hour, minute));
}

}  // namespace

TEST(FormModemModuleProductTest, ACallIsAnsweredWrittenAndHungUp) {
    ModemWindowOnProduct window;
    ASSERT_NE(window.Form, nullptr);
    // Opening the modem window has hidden the main window.
    EXPECT_FALSE(window.Rig.MainWindow.isVisible());
    // Index 2 holds the KT25 family's preferences.
    TModemPreferences& kt25 = *window.Rig.Variables->UserPreferences->ModemPreferences[2];
    // Frames 0, 1, 15, 18 and 19 are requested, and the expected file ends with an error cell for
    // frame 19.
    kt25.SelectedFrames = QStringLiteral("0;1;15;18;19");
    kt25.NextCallOfset = 43200;
    window.Start();
    // On failure, prints every recorded UI event to show why Start did not begin.
    ASSERT_TRUE(window.Child<QToolButton>("btStop")->isEnabled()) << window.Rig.Ui.Events.join(QLatin1Char('\n')).toStdString();

    window.Rig.Modem->call();
    // Waits for the last of the call's activity lines, so the whole answer, read and hang-up have
    // finished.
    ASSERT_TRUE(window.WaitForActivity(LoadStr(17506)));
    EXPECT_EQ(window.Activity(), (QStringList{kWaiting, LoadStr(17504), LoadStr(17505), LoadStr(17506)}));
    const QStringList popups = window.Rig.Ui.Events.filter(QStringLiteral("Popup"));
    // Exactly two popups are expected: one on pick-up, one on hang-up.
    ASSERT_EQ(popups.size(), 2);
    EXPECT_TRUE(popups[0].endsWith(QStringLiteral("</B><BR>Incoming call picked up")));
    EXPECT_TRUE(popups[1].endsWith(QStringLiteral("</B><BR>Incoming call hung up")));

    const QStringList files = window.Files();
    ASSERT_EQ(files.size(), 1);
    // The call's dates: the next call 43200 minutes on.
    const QByteArray bytes = ModemWindowOnProduct::Read(files[0]);
    const QList<QByteArray> data = bytes.split('\n').value(1).split(';');
    ASSERT_GE(data.size(), 3);
    const QDateTime called = QDateTime::fromString(QString::fromLatin1(data[0]), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    const QDateTime next = QDateTime::fromString(QString::fromLatin1(data[2]), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    // The call's time is taken when its lines are made, after the next call's.
    const qint64 thirtyDays = 30 * 86400;
    EXPECT_LE(called.secsTo(next), thirtyDays);
    EXPECT_GE(called.secsTo(next), thirtyDays - 2);
    // The file is named from the call time to the minute plus the family.
    EXPECT_EQ(files[0], called.toString(QStringLiteral("yyyyMMddHHmm")) + QStringLiteral("-KT25.csv"));
    // "\xB0" is split from "C" because a hex escape would take the C as a further digit. The call
    // and next-call cells come from the file itself, since they depend on the clock.
    const QByteArray expected =
        "Call datetime;Serial number;Next call;Energy [kWh];Volume [l];Volume Flow [l/h];Power [W];"
        "Flow Temperature [\xB0" "C];Return Temperature [\xB0" "C];Temperature Difference  [mK];Time Point [Date+Time];"
        "Energy [kWh];Time Point [Date];Power [W];Code Alarmes;"
        "On Time [h];Energy [kWh];Volume [l];"
        "Energy [kWh];Volume [l];Energy [kWh];Volume [l];Energy [kWh];-;-;-;"
        "Fabrication Number;Energy [kWh];Volume [l];Volume Flow [l/h];Flow Temperature [\xB0" "C];"
        "Return Temperature [\xB0" "C];Power [W];Time Point [Date+Time];Code Alarmes;"
        "Error reading frame 19 ;\r\n" +
        data[0] + ";12345678;" + data[2] +
        ";12345;123456;1500;25.000;70;40;30.000;12/12/2026 10:30:00;10000;01/12/2026;40.000;3;"
        "12;345;6789;"
        "5000;60000;2500;30000;77;-;-;-;"
        "12345678;12345;123456;1500;70;40;25.000;12/12/2026 10:30:00;130;"
        "-;\r\n";
    EXPECT_EQ(bytes, expected);

    // The meter's clock set, then its next call at that date.
    bool clockSet = false;
    // Looks among the frames the simulated modem received for one carrying 51 04 6D at offsets 6
    // to 8.
    for (const sim::Bytes& frame : window.Rig.Modem->dataReceived())
        clockSet = clockSet || (frame.size() > 8 && frame[6] == 0x51 && frame[7] == 0x04 && frame[8] == 0x6D);
    EXPECT_TRUE(clockSet);
    const std::vector<sim::Bytes> commands = window.Rig.Product->makerCommands();
    ASSERT_FALSE(commands.empty());
    // The last maker command is expected to be 51 0F 04 01 followed by a four-byte date, the same
    // 0x04 command with byte 3 of 1 as a ticked planned call.
    const sim::Bytes& callDate = commands.back();
    ASSERT_EQ(callDate.size(), 8u);
    EXPECT_EQ(sim::Bytes(callDate.begin(), callDate.begin() + 4), (sim::Bytes{0x51, 0x0F, 0x04, 0x01}));
    // The four-byte date holds no seconds, so the next-call time is compared cut to the minute.
    EXPECT_EQ(TypeFDate(sim::Bytes(callDate.begin() + 4, callDate.end())).toString(Qt::ISODate), QDateTime(next.date(), QTime(next.time().hour(), next.time().minute())).toString(Qt::ISODate));

    window.Child<QToolButton>("btStop")->click();
    EXPECT_EQ(window.Status(), LoadStr(17502));
    EXPECT_EQ(window.StatusColour(), QColor(Qt::red));
    // No message box was raised during the call or the stop.
    EXPECT_EQ(window.Rig.Ui.Events.filter(QStringLiteral("Message")), QStringList());
    window.Form->close();
    // Closing the window shows the main window again and drops the control's connection.
    EXPECT_TRUE(window.Rig.MainWindow.isVisible());
    EXPECT_FALSE(window.Rig.Variables->Connected);
}

TEST(FormModemModuleProductTest, StopDuringACallEndsAfterTheHangUpAndThePause) {
    // 1200 baud slows the call, so Stop lands while it is still running.
    ModemWindowOnProduct window(1200);
    window.Start();
    window.Rig.Modem->call();
    ASSERT_TRUE(window.WaitForActivity(LoadStr(17505)));
    // Discards the sleeps recorded so far, so the later list holds only those from Stop on.
    window.Rig.Clock.takeSleeps();
    window.Child<QToolButton>("btStop")->click();
    // The call ran to its end, then the control's wait for a call, which no
    // longer ran, was stopped at once.
    EXPECT_EQ(window.Activity(), (QStringList{kWaiting, LoadStr(17504), LoadStr(17505), LoadStr(17502), LoadStr(17506)}));
    EXPECT_EQ(window.Status(), LoadStr(17502));
    EXPECT_EQ(window.StatusColour(), QColor(Qt::red));
    EXPECT_EQ(window.Files().size(), 1);
    const std::vector<int64_t> sleeps = window.Rig.Clock.takeSleeps();
    // A 3000 ms pause is among the sleeps after Stop.
    EXPECT_NE(std::find(sleeps.begin(), sleeps.end(), 3000), sleeps.end());
    // The modem has hung up.
    EXPECT_FALSE(window.Rig.Modem->online());
    EXPECT_EQ(window.Rig.Ui.Events.filter(QStringLiteral("Message")), QStringList());
    // Start is available again after the stop.
    EXPECT_TRUE(window.Child<QToolButton>("btStart")->isEnabled());
}

TEST(FormModemModuleProductTest, AFailedStartLeavesTheWindowAsItWas) {
    struct Case {
        const char* name;
        int portIndex;
        bool modem;
        const char* init;
    };
    // Each case fails Start a different way: no port chosen, the simulated modem removed, or an
    // init string with a trailing Q. Each must give the same single error message.
    const Case cases[] = {
        {"no port chosen", -1, true, "AT&C1S0=2"},
        {"a port without a modem", 0, false, "AT&C1S0=2"},
        {"an init string the modem refuses", 0, true, "AT&C1S0=2Q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModemWindowOnProduct window;
        TShownMessages messages;
        // Messages go through TShownMessages, so each error opens and closes a real dialog.
        window.Rig.Variables->SetShellUi(&messages);
        if (!c.modem) window.Rig.Modem.reset();
        window.Child<QLineEdit>("editInitString")->setText(QLatin1String(c.init));
        window.Child<QComboBox>("cboCOMPort")->setCurrentIndex(c.portIndex);
        // Start in the program's own loop, which the message's close must not end.
        constexpr int kStillRunning = 7;
        // A zero-delay timer makes the click run inside the program's loop, and a second timer
        // ends it with 7 after 200 ms. A return of 7 shows nothing else ended the loop.
        QTimer::singleShot(0, [&window] {
            window.Child<QToolButton>("btStart")->click();
            QTimer::singleShot(200, [] { QCoreApplication::exit(kStillRunning); });
        });
        EXPECT_EQ(QCoreApplication::exec(), kStillRunning);

        EXPECT_EQ(messages.Events, QStringList{QStringLiteral("Message Error|<FONT color=\"clRed\"><B>") +
                                               LoadStr(17514) + QStringLiteral("</B></FONT>")});
        // The window is still the opener's modeless window and still visible, and the main window
        // stays hidden.
        EXPECT_EQ(window.Rig.Variables->ToolWindows->Modeless(), window.Form);
        EXPECT_TRUE(window.Form->isVisible());
        EXPECT_FALSE(window.Rig.MainWindow.isVisible());
        EXPECT_EQ(window.Status(), LoadStr(17502));
        // Black, unlike the red shown after a Stop.
        EXPECT_EQ(window.StatusColour(), QColor(Qt::black));
        EXPECT_FALSE(window.Probe.Listening());
        EXPECT_TRUE(window.Child<QComboBox>("cboCOMPort")->isEnabled());
        // The port list stays enabled with the chosen index, -1 included.
        EXPECT_EQ(window.Child<QComboBox>("cboCOMPort")->currentIndex(), c.portIndex);
        // Set back before the close because messages, declared after window, is destroyed before
        // it at the end of each pass.
        window.Rig.Variables->SetShellUi(&window.Rig.Ui);
        window.Form->close();
    }
}

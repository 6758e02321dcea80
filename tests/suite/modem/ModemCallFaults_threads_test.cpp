// Faulty calls through the incoming-call window, the control made in this
// process and the simulated modem in front of a simulated KT25: each faulty
// call ends within a bound with the modem hung up, or with the worker ended
// and saying why; it writes one pair of lines once the caller is identified,
// none otherwise, and no frame in them holds another frame's values; the next
// sound call adds exactly one clean pair;
// Stop returns and leaves no descriptor or thread behind.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include "configuration_suite/modem/FormModemModule.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "tests/suite/modem/rig/ModemRig.h"

namespace {

// Real time a call may take at most, the test clock's waits a twentieth.
constexpr int kCallBoundMs = 60000;

// The sound call's fields of frames 0, 1, 15 and 18 of the sample KT25, after
// the three fields of the call.
struct TFrameFields {
    int Frame;
    QStringList Header;
    QStringList Data;
};
const TFrameFields kSoundFrames[] = {
    {0,
     {"Energy [kWh]", "Volume [l]", "Volume Flow [l/h]", "Power [W]", "Flow Temperature [\u00B0C]",
      "Return Temperature [\u00B0C]", "Temperature Difference  [mK]", "Time Point [Date+Time]", "Energy [kWh]",
      "Time Point [Date]", "Power [W]", "Code Alarmes"},
     {"12345", "123456", "1500", "25.000", "70", "40", "30.000", "12/12/2026 10:30:00", "10000", "01/12/2026",
      "40.000", "3"}},
    {1, {"On Time [h]", "Energy [kWh]", "Volume [l]"}, {"12", "345", "6789"}},
    {15,
     {"Energy [kWh]", "Volume [l]", "Energy [kWh]", "Volume [l]", "Energy [kWh]", "-", "-", "-"},
     {"5000", "60000", "2500", "30000", "77", "-", "-", "-"}},
    {18,
     {"Fabrication Number", "Energy [kWh]", "Volume [l]", "Volume Flow [l/h]", "Flow Temperature [\u00B0C]",
      "Return Temperature [\u00B0C]", "Power [W]", "Time Point [Date+Time]", "Code Alarmes"},
     {"12345678", "12345", "123456", "1500", "70", "40", "25.000", "12/12/2026 10:30:00", "130"}},
};

QStringList Lines() { return CallFileLines(GetProgramFolder() + QStringLiteral("modem/KT25")); }

// A call's two lines: the same number of fields, and each frame either the
// sound call's fields or its read error over "-"; with `clean`, no error.
void ExpectPair(const QString& headerLine, const QString& dataLine, bool clean) {
    SCOPED_TRACE(headerLine.toStdString() + "\n" + dataLine.toStdString());
    const QStringList header = headerLine.split(QLatin1Char(';'));
    const QStringList data = dataLine.split(QLatin1Char(';'));
    ASSERT_EQ(header.size(), data.size());
    ASSERT_GE(header.size(), 4);
    EXPECT_EQ(header.mid(0, 3), (QStringList{"Call datetime", "Serial number", "Next call"}));
    EXPECT_EQ(data[1], QStringLiteral("12345678"));
    qsizetype at = 3;
    for (const TFrameFields& frame : kSoundFrames) {
        SCOPED_TRACE(frame.Frame);
        if (header.value(at).startsWith(QStringLiteral("Error reading frame"))) {
            EXPECT_FALSE(clean);
            EXPECT_EQ(header[at], QStringLiteral("Error reading frame %1 ").arg(frame.Frame));
            EXPECT_EQ(data[at], QStringLiteral("-"));
            ++at;
            continue;
        }
        EXPECT_EQ(header.mid(at, frame.Header.size()), frame.Header);
        EXPECT_EQ(data.mid(at, frame.Data.size()), frame.Data);
        at += frame.Header.size();
    }
    // Every field ends with ";", the last one too.
    EXPECT_EQ(at, header.size() - 1);
    EXPECT_EQ(header.last(), QString());
}

enum class TFault { None, DropAfterFrame, DropAfterSelect, SilentCaller, Garbage, EscapeIgnored, NoModem };

class TFaultyCall {
public:
    TFaultyCall() : Rig("ADVANCED_10-21") {
        QDir(GetProgramFolder() + QStringLiteral("modem")).removeRecursively();
        Rig.Variables->UserPreferences->ModemPreferences[2]->SelectedFrames = QStringLiteral("0;1;15;18");
        Form = std::make_unique<TFormModemModule>(nullptr, Rig.Variables.get());
        Form->findChild<QComboBox*>(QStringLiteral("cboCOMPort"))->setCurrentIndex(0);
    }
    ~TFaultyCall() {
        Form.reset();
        QDir(GetProgramFolder() + QStringLiteral("modem")).removeRecursively();
    }

    template <class T>
    T* Child(const char* name) const { return Form->findChild<T*>(QLatin1String(name)); }
    bool Listening() const { return Child<QToolButton>("btStop")->isEnabled(); }
    int Activities() const { return Child<QListWidget>("listActivity")->count(); }
    QString LastActivity() const {
        const QListWidget* list = Child<QListWidget>("listActivity");
        return list->count() > 0 ? list->item(list->count() - 1)->text().section(QStringLiteral(" - "), 1) : QString();
    }
    QStringList Messages() const { return Rig.Ui.Events.filter(QStringLiteral("Message")); }
    // A new simulated modem on the line, the product behind it.
    void AttachModem() {
        Rig.Modem = std::make_unique<sim::SimModem>(Rig.Serial.line(), TestModemConfig(true, 0));
        Rig.Modem->setProduct(Rig.Product.get());
        Rig.Modem->start();
    }

    TModemRig Rig;
    std::unique_ptr<TFormModemModule> Form;
};

}  // namespace

TEST(ModemCallFaultsTest, AFaultyCallEndsHungUpAndTheNextCallIsWrittenOnce) {
    struct Case {
        const char* name;
        TFault fault;
        int k;  // the frame or selection after which the far end hangs up, or the first garbled frame
        // Lines the call writes: a pair once the first frame (the product's
        // identification) is answered, none when the caller is not identified.
        qsizetype lines;
    };
    const Case cases[] = {
        {"no fault", TFault::None, 0, 2},
        {"drop after frame 1", TFault::DropAfterFrame, 1, 2},
        {"drop after frame 2", TFault::DropAfterFrame, 2, 2},
        {"drop after frame 4", TFault::DropAfterFrame, 4, 2},
        {"drop after frame 7", TFault::DropAfterFrame, 7, 2},
        {"drop right after the second select", TFault::DropAfterSelect, 2, 2},
        {"a silent caller", TFault::SilentCaller, 0, 0},
        {"garbage answers from the first frame", TFault::Garbage, 1, 0},
        {"garbage answers from frame 4", TFault::Garbage, 4, 2},
        {"an escape the modem ignores", TFault::EscapeIgnored, 0, 2},
        {"a port with no modem", TFault::NoModem, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFaultyCall call;
        sim::SimModem* modem = call.Rig.Modem.get();
        const int descriptors = FolderEntries("/proc/self/fd");
        const int threads = FolderEntries("/proc/self/task");

        if (c.fault == TFault::NoModem) {
            call.Rig.Modem.reset();
            call.Child<QToolButton>("btStart")->click();
            EXPECT_FALSE(call.Listening());
            EXPECT_EQ(call.Messages().size(), 1);
            call.AttachModem();
        }
        call.Child<QToolButton>("btStart")->click();
        ASSERT_TRUE(call.Listening());

        if (c.fault != TFault::NoModem) {
            if (c.fault == TFault::DropAfterFrame) modem->dropCallAfterFrame(c.k);
            if (c.fault == TFault::DropAfterSelect) modem->dropCallAfterSelect(c.k);
            if (c.fault == TFault::SilentCaller) modem->setProduct(nullptr);
            if (c.fault == TFault::Garbage) modem->garbleAnswersFrom(c.k);
            if (c.fault == TFault::EscapeIgnored) modem->ignoreEscapes(true);
            QElapsedTimer took;
            took.start();
            modem->call();
            // Waiting, then the call's three lines.
            ASSERT_TRUE(QTest::qWaitFor([&] { return call.Activities() >= 4; }, kCallBoundMs));
            EXPECT_EQ(call.LastActivity(), LoadStr(17506));
            if (c.fault == TFault::EscapeIgnored) {
                // Still online after the retry: the worker ends and says so.
                const QString reason = QStringLiteral("<FONT COLOR=\"clRed\">") + LoadStr(17510) + QStringLiteral("</FONT>");
                ASSERT_TRUE(QTest::qWaitFor([&] { return call.LastActivity() == reason; }, kCallBoundMs));
                EXPECT_TRUE(modem->online());
                // Nothing answers the open line again.
                QTest::qWait(500);
                EXPECT_EQ(call.LastActivity(), reason);
                call.Child<QToolButton>("btStop")->click();
                EXPECT_FALSE(call.Listening());
                modem->ignoreEscapes(false);
                modem->dropCall();
                call.Child<QToolButton>("btStart")->click();
                ASSERT_TRUE(call.Listening());
            } else {
                EXPECT_FALSE(modem->online());
            }
            EXPECT_LT(took.elapsed(), kCallBoundMs);
            modem->setProduct(call.Rig.Product.get());
        }
        const QStringList before = Lines();
        ASSERT_EQ(before.size(), c.lines);
        if (before.size() == 2) ExpectPair(before[0], before[1], c.fault == TFault::None);

        // The next sound call.
        const int activities = call.Activities();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !call.Rig.Modem->online(); }, kCallBoundMs));
        call.Rig.Modem->call();
        ASSERT_TRUE(QTest::qWaitFor([&] { return call.Activities() >= activities + 3; }, kCallBoundMs));
        EXPECT_EQ(call.LastActivity(), LoadStr(17506));
        EXPECT_FALSE(call.Rig.Modem->online());
        const QStringList after = Lines();
        ASSERT_EQ(after.size(), before.size() + 2);
        EXPECT_EQ(after.mid(0, before.size()), before);
        ExpectPair(after[before.size()], after[before.size() + 1], true);

        call.Child<QToolButton>("btStop")->click();
        EXPECT_FALSE(call.Listening());
        EXPECT_TRUE(call.Child<QToolButton>("btStart")->isEnabled());
        EXPECT_EQ(call.Messages().size(), c.fault == TFault::NoModem ? 1 : 0);
        EXPECT_EQ(FolderEntries("/proc/self/fd"), descriptors);
        EXPECT_EQ(FolderEntries("/proc/self/task"), threads);
    }
}

// The call file of one call over the scripted control: which frames are read,
// the fields each layout writes, the file's name, encoding and appending.
#include "configuration_suite/modem/ModemCallWriter.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "platform/Clock.h"
#include "tests/suite/common/CapturedLog.h"
#include "tests/suite/common/SuiteRig.h"

namespace {

using TFrame = TScriptedOrvexX::TFrame;
using TRecord = TScriptedOrvexX::TRecord;

// The default product type for the fixture and most cases; ModemFamilyOf maps it to the KT21
// folder and file word.
constexpr int kKT21 = 1;

// A frame of `count` records "V<f>.<i>" worth "<f>.<i>", answered with that generation.
TFrame Frame(int frame, int count, int generation = 0) {
    // Frame(1, 4) yields records V1.0 to V1.3 worth 1.0 to 1.3. The water-meter cases pass a
    // generation of 1 or 2 to choose their layout.
    TFrame answer;
    for (int i = 0; i < count; ++i) {
        TRecord record;
        record.VIFStr = QStringLiteral("V%1.%2").arg(frame).arg(i);
        record.Value = QStringLiteral("%1.%2").arg(frame).arg(i);
        answer.Records.push_back(record);
    }
    answer.Generation = generation;
    return answer;
}

// The header fields and values of the records of frame f from first to last.
struct TFields {
    // Both strings end every field with ";", exactly as the writer's lines do.
    QString Header;
    QString Data;
};
// Records(1, {2, 3}) gives the header "V1.2;V1.3;" and the data "1.2;1.3;".
TFields Records(int frame, std::initializer_list<int> indexes) {
    TFields fields;
    for (int i : indexes) {
        fields.Header += QStringLiteral("V%1.%2;").arg(frame).arg(i);
        fields.Data += QStringLiteral("%1.%2;").arg(frame).arg(i);
    }
    return fields;
}
// Inclusive at both ends: Range(15, 1, 8) yields the eight fields V15.1 to V15.8.
TFields Range(int frame, int first, int last) {
    TFields fields;
    for (int i = first; i <= last; ++i) {
        const TFields one = Records(frame, {i});
        fields.Header += one.Header;
        fields.Data += one.Data;
    }
    return fields;
}
// Adding keeps header and data in step. Header() and Data() fill one line only, for error fields
// whose header text and value differ.
TFields operator+(TFields a, const TFields& b) { return {a.Header + b.Header, a.Data + b.Data}; }
TFields Header(const QString& text) { return {text, QString()}; }
TFields Data(const QString& text) { return {QString(), text}; }
// The alarm field takes the fixed "Code Alarmes" header instead of the record's name, with the
// record's own value.
TFields Alarm(int frame, int index) {
    return {QStringLiteral("Code Alarmes;"), QStringLiteral("%1.%2;").arg(frame).arg(index)};
}
QString Repeat(const QString& text, int count) { return text.repeated(count); }

// Frames 1 to 11 but 9 of the default layout.
TFields DefaultFields(int frame) { return Range(frame, 1, 8) + Range(frame, 10, 11); }

class ModemCallWriterTest : public ::testing::Test {
protected:
    // The family folders are made here because the writer does not make a missing one; see the
    // open failure further down.
    ModemCallWriterTest() {
        clock.setSystemNow(std::chrono::system_clock::from_time_t(1780000000));  // a minute's start plus 40 s
        QDir().mkpath(GetProgramFolder() + QStringLiteral("modem/KT21"));
        QDir().mkpath(GetProgramFolder() + QStringLiteral("modem/KTSWM"));
        SetProduct(kKT21);
    }
    ~ModemCallWriterTest() override {
        QDir(GetProgramFolder() + QStringLiteral("modem")).removeRecursively();
    }

    // Lines() expects this fabrication number as the second field of every data line.
    void SetProduct(int type) {
        TProductIdentity identity;
        identity.ProductType = static_cast<TProductType>(type);
        identity.FabricationNumber = QStringLiteral("00A1B2C3");
        suite.Variables->ConnectedProduct->SetIdentity(identity);
    }

    // Minute resolution, so every write within one minute builds the same file name.
    QString Stamp() const {
        return QDateTime::fromSecsSinceEpoch(std::chrono::system_clock::to_time_t(platform::systemNow()))
            .toString(QStringLiteral("yyyyMMddhhmm"));
    }
    // For example <program folder>modem/KT21/<stamp>-KT21.csv.
    QString FilePath(const QString& family = QStringLiteral("KT21")) const {
        return GetProgramFolder() + QStringLiteral("modem/") + family + QLatin1Char('/') + Stamp() + QLatin1Char('-') +
               family + QStringLiteral(".csv");
    }
    static QByteArray Read(const QString& path) {
        QFile file(path);
        // A missing file reads as "(none)", so a failed comparison shows that instead of an empty
        // string.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }
    // The two lines of a call now with these fields after the three first.
    QByteArray Lines(const TFields& fields) const {
        // The next-call field is now + 30, matching the argument the tests pass to WriteCall. Each
        // line ends with CRLF.
        const TDateTime now = CurrentDateTime();
        return (QStringLiteral("Call datetime;Serial number;Next call;") + fields.Header + QStringLiteral("\r\n") +
                DateTimeText(now) + QStringLiteral(";00A1B2C3;") + DateTimeText(now + 30) + QStringLiteral(";") +
                fields.Data + QStringLiteral("\r\n"))
            .toLatin1();
    }

    platform::ManualClock clock;
    platform::ScopedClock scopedClock{clock};
    TScriptedSuite suite;
};

}  // namespace

// Each case writes one call and compares the file byte for byte. In KT20 mode the frames trade
// places: the slot for frame 0 is filled from frame 18's answer in the default layout, and the
// slot for 18 from frame 0's records. Selecting 18 alone therefore writes frame 0's ten records.
TEST_F(ModemCallWriterTest, FramesAndLayouts) {
    struct Case {
        const char* name;
        int productType;
        QString selected;
        std::map<int, TFrame> frames;
        TFields expected;
    };
    // Field counts traced: a default frame of 13 to 16 records gives records 1 to 8, 10 and 11,
    // the extras up to the last-but-one, and the last record as alarm; 17 records leave the alarm
    // "-". An unreadable default layout writes the error field plus 19 "-", 20 in all. FDR frames
    // drop record 0. A short tariff of 5 records pads to 8 fields, a short FDR of 3 pads to 9.
    const Case cases[] = {
        {"no frame selected: frame 0 only probed", kKT21, QString(), {{0, Frame(0, 16)}}, {}},
        {"a one-record frame", kKT21, QStringLiteral("5"), {{5, Frame(5, 1)}},
         Header(QStringLiteral("Error reading frame 5 ;")) + Data(QStringLiteral("-;"))},
        {"a frame not answered", kKT21, QStringLiteral("1"), {}, Header(QStringLiteral("Error reading frame 1 ;")) + Data(QStringLiteral("-;"))},
        {"frame 19", kKT21, QStringLiteral("19"), {{19, Frame(19, 4)}}, {}},
        {"time in error, tariff, peaks, bonus", kKT21, QStringLiteral("1;15;16;17"),
         {{1, Frame(1, 4)}, {15, Frame(15, 9)}, {16, Frame(16, 8)}, {17, Frame(17, 3)}},
         Range(1, 1, 3) + Range(15, 1, 8) + Range(16, 1, 7) + Range(17, 1, 2)},
        {"KT20 mode, frames 0 and 18", kKT21, QStringLiteral("0;18"), {{0, Frame(0, 10)}, {18, Frame(18, 16)}},
         DefaultFields(18) + Range(18, 12, 14) + Alarm(18, 15) + Range(0, 0, 8) + Alarm(0, 9)},
        {"KT20 mode, frame 18 alone", kKT21, QStringLiteral("18"), {{0, Frame(0, 10)}, {18, Frame(18, 16)}},
         Range(0, 0, 8) + Alarm(0, 9)},
        {"KT20 mode, default layout unreadable", kKT21, QStringLiteral("0"), {{0, Frame(0, 10)}},
         TFields{QStringLiteral("Error reading frame 0 ;") + Repeat(QStringLiteral("-;"), 19), Repeat(QStringLiteral("-;"), 20)}},
        {"water meter, KT20 default layout unreadable", PRODUCTTYPE_WATERMETER, QStringLiteral("0;1"),
         {{0, Frame(0, 6, 2)}, {1, Frame(1, 4)}},
         TFields{QStringLiteral("Error reading frame 0 ;") + Repeat(QStringLiteral("-;"), 19), Repeat(QStringLiteral("-;"), 20)} +
             Range(1, 1, 3)},
        {"default frame of 13", kKT21, QStringLiteral("0"), {{0, Frame(0, 13)}}, DefaultFields(0) + Alarm(0, 12)},
        {"default frame of 14", kKT21, QStringLiteral("0"), {{0, Frame(0, 14)}},
         DefaultFields(0) + Records(0, {12}) + Alarm(0, 13)},
        {"default frame of 15", kKT21, QStringLiteral("0"), {{0, Frame(0, 15)}},
         DefaultFields(0) + Range(0, 12, 13) + Alarm(0, 14)},
        {"default frame of 16", kKT21, QStringLiteral("0"), {{0, Frame(0, 16)}},
         DefaultFields(0) + Range(0, 12, 14) + Alarm(0, 15)},
        {"default frame of 17", kKT21, QStringLiteral("0;1"), {{0, Frame(0, 17)}, {1, Frame(1, 4)}},
         DefaultFields(0) + TFields{QStringLiteral("Code Alarmes;"), QStringLiteral("-;")} + Range(1, 1, 3)},
        {"water meter of generation 1", PRODUCTTYPE_WATERMETER, QStringLiteral("0"), {{0, Frame(0, 11, 1)}},
         Range(0, 1, 9) + Alarm(0, 10)},
        {"water meter of generation 2", PRODUCTTYPE_WATERMETER, QStringLiteral("0;18"),
         {{0, Frame(0, 6, 2)}, {18, Frame(18, 11, 2)}}, Range(18, 1, 9) + Alarm(18, 10) + Range(0, 0, 4) + Alarm(0, 5)},
        {"FDR of 10", kKT21, QStringLiteral("2"), {{2, Frame(2, 10)}}, Range(2, 1, 9)},
        {"FDR of 11", kKT21, QStringLiteral("2"), {{2, Frame(2, 11)}}, Range(2, 1, 10)},
        {"FDR of 12", kKT21, QStringLiteral("14"), {{14, Frame(14, 12)}}, Range(14, 1, 11)},
        {"FDR of 13", kKT21, QStringLiteral("3"), {{3, Frame(3, 13)}}, Range(3, 1, 12)},
        {"error log", kKT21, QStringLiteral("20;23"), {{20, Frame(20, 7)}, {23, Frame(23, 2)}},
         Range(20, 1, 6) + Range(23, 1, 1)},
        // Fields past a short answer are "-" in both lines.
        {"short tariff", kKT21, QStringLiteral("15"), {{15, Frame(15, 5)}},
         Range(15, 1, 4) + TFields{Repeat(QStringLiteral("-;"), 4), Repeat(QStringLiteral("-;"), 4)}},
        {"short FDR", kKT21, QStringLiteral("2"), {{2, Frame(2, 3)}},
         Range(2, 1, 2) + TFields{Repeat(QStringLiteral("-;"), 7), Repeat(QStringLiteral("-;"), 7)}},
        {"short KT20 default layout", kKT21, QStringLiteral("0"), {{0, Frame(0, 4)}, {18, Frame(18, 3)}},
         Range(18, 1, 2) + TFields{Repeat(QStringLiteral("-;"), 8), Repeat(QStringLiteral("-;"), 8)} +
             TFields{QStringLiteral("Code Alarmes;"), QStringLiteral("-;")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set every time because the water-meter cases change the product type.
        SetProduct(c.productType);
        {
            std::lock_guard lock(suite.Control.Mutex());
            suite.Control.Script().Frames = c.frames;
        }
        const TModemFamily& family = *ModemFamilyOf(c.productType);
        const QString path = FilePath(QLatin1String(family.Word));
        // The writer appends, so the file is removed first to hold only this case's two lines.
        QFile::remove(path);
        TModemPreferences preferences(QStringLiteral("\\Modem_Test"));
        preferences.SelectedFrames = c.selected;
        TModemCallWriter writer(suite.Variables.get());
        // Counted before the write so only this write's control calls are checked below.
        const int before = suite.Control.Calls().size();
        EXPECT_EQ(writer.WriteCall(family, preferences, CurrentDateTime() + 30), TCallFileResult::Written);
        EXPECT_EQ(Read(path), Lines(c.expected));
        // Each value sits under its own header field.
        const QList<QByteArray> lines = Read(path).split('\n');
        // Holds even in the padded and error cases, where header and data text differ.
        EXPECT_EQ(lines.value(0).count(';'), lines.value(1).count(';'));
        // Main units only for the frames.
        const QStringList calls = suite.Control.Calls().mid(before);
        // Main units are switched on before the frames are read and back off after the last one.
        EXPECT_EQ(calls.first(), QStringLiteral("MBUS_VIFMainUnits 1"));
        EXPECT_EQ(calls.last(), QStringLiteral("MBUS_VIFMainUnits 0"));
        // With nothing selected, frame 0 is still selected once, yet no frame fields are written;
        // the expected file holds only the three call fields.
        if (c.selected.isEmpty()) {
            EXPECT_EQ(calls.filter(QStringLiteral("MBUS_SelectFrame")),
                      QStringList{QStringLiteral("MBUS_SelectFrame 0")});
        }
    }
}

// Starting 40 s into a minute, the second write at 50 s appends to the same file after the "kept"
// line. The third, at 70 s, falls in the next minute, gets a new file and leaves the first one
// untouched.
TEST_F(ModemCallWriterTest, CallsOfAMinuteShareAFileThatIsOnlyAppendedTo) {
    {
        std::lock_guard lock(suite.Control.Mutex());
        suite.Control.Script().Frames = {{1, Frame(1, 4)}};
        // The name holds é and °, so the test can check how non-ASCII text is encoded in the file.
        suite.Control.Script().Frames[1].Records[1].VIFStr = QStringLiteral("Température °C");
    }
    const QString first = FilePath();
    {
        // The file exists before the first write and holds a line the writer must keep.
        QFile file(first);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept\r\n");
    }
    TModemPreferences preferences(QStringLiteral("\\Modem_Test"));
    preferences.SelectedFrames = QStringLiteral("1");
    TModemCallWriter writer(suite.Variables.get());
    const TModemFamily& family = *ModemFamilyOf(kKT21);
    ASSERT_EQ(writer.WriteCall(family, preferences, CurrentDateTime() + 30), TCallFileResult::Written);
    const QByteArray one = Lines(Range(1, 1, 3));
    clock.advance(std::chrono::seconds(10));
    ASSERT_EQ(writer.WriteCall(family, preferences, CurrentDateTime() + 30), TCallFileResult::Written);
    const QByteArray two = Lines(Range(1, 1, 3));
    QByteArray expected = "kept\r\n" + one + two;
    // Windows-1252: "é" and "°" one byte each.
    expected.replace(QByteArray("V1.1;"), QByteArray("Temp\xE9rature \xB0" "C;"));
    EXPECT_EQ(Read(first), expected);

    clock.advance(std::chrono::seconds(20));  // the next minute
    ASSERT_EQ(writer.WriteCall(family, preferences, CurrentDateTime() + 30), TCallFileResult::Written);
    // FilePath() now stamps the new minute, so the third call went to a second file.
    EXPECT_NE(FilePath(), first);
    EXPECT_EQ(QDir(GetProgramFolder() + QStringLiteral("modem/KT21")).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(Read(first), expected);
}

// A missing folder fails at open, before any frame is selected, and is logged. A file that opens
// but cannot take writes is reported separately as WriteFailed.
TEST_F(ModemCallWriterTest, AFileThatCannotBeOpenedOrWrittenIsReported) {
    TModemPreferences preferences(QStringLiteral("\\Modem_Test"));
    TModemCallWriter writer(suite.Variables.get());
    const TCapturedLog log;
    // The family's folder is missing.
    QDir(GetProgramFolder() + QStringLiteral("modem/KT21")).removeRecursively();
    EXPECT_EQ(writer.WriteCall(*ModemFamilyOf(kKT21), preferences, CurrentDateTime()), TCallFileResult::OpenFailed);
    EXPECT_EQ(suite.Control.Calls().filter(QStringLiteral("MBUS_SelectFrame")).size(), 0);
    EXPECT_NE(log.Text(QStringLiteral("Errors")), "");
    // A full disk: the call's lines are lost, and said to be.
    ASSERT_TRUE(QDir().mkpath(GetProgramFolder() + QStringLiteral("modem/KT21")));
    // Writes through a link to /dev/full fail for lack of space, so only the writing step fails.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), FilePath()));
    EXPECT_EQ(writer.WriteCall(*ModemFamilyOf(kKT21), preferences, CurrentDateTime()), TCallFileResult::WriteFailed);
    // The write failure is logged from the close step, where the data is flushed.
    EXPECT_NE(log.Text(QStringLiteral("TModemModuleThread::CloseFile, ")), "");
}

// Frame 0's 20 fields are the same 20 an unreadable default layout fills. Frames 24 and -1 both
// count 0, and each logs one "case default" line, two lines in all.
TEST_F(ModemCallWriterTest, FieldCountOfAnUnknownFrameIsZeroAndLogged) {
    const TCapturedLog log;
    TModemCallWriter writer(suite.Variables.get());
    EXPECT_EQ(writer.FieldCount(0), 20);
    EXPECT_EQ(writer.FieldCount(18), 10);
    EXPECT_EQ(writer.FieldCount(24), 0);
    EXPECT_EQ(writer.FieldCount(-1), 0);
    EXPECT_EQ(log.Text(QStringLiteral("case default")),
              "Errors - TModemModuleThread::FieldCount, case default\nErrors - TModemModuleThread::FieldCount, case default");
}

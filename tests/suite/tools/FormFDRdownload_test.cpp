// The FDR download window end to end: the built control and a simulated KT25
// on a pseudo-terminal answering the FDR frames of SimProductTelegrams.h,
// some of them replaced; the window driven by objectName.
#include "configuration_suite/tools/FormFDRdownload.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <set>

#include "configuration_suite/shell/StringTable.h"
#include "tests/sim/SimProductTelegrams.h"
#include "tests/suite/common/CapturedLog.h"
#include "tests/suite/common/GridDialogDriver.h"
#include "tests/suite/common/ModalDriver.h"
#include "tests/suite/common/ProductRig.h"
#include "tests/suite/common/SuiteRig.h"

namespace {

using TTexts = QList<QStringList>;

// Offsets of records 2, 3 and 10 in an FDR frame.
constexpr size_t kVolumeAt = 12;
constexpr size_t kFlowAt = 18;
constexpr size_t kWm1At = 53;

class FDRWindow : public testing::Test {
protected:
    // Telegrams are keyed by frame number; frames 3 and 9 get their volume, flow and WM1 records
    // recoded so the grid shows BCD texts.
    FDRWindow() {
        Telegrams = sim::productTelegrams();
        // Frame 2 empty; frame 9 without its last record (WM2): 11 records.
        Telegrams[2] = {};
        // Cutting the last 6 bytes drops that record.
        Telegrams[9].resize(Telegrams[9].size() - 6);
        // Volume, flow and WM1 as BCD, whose texts keep their leading zeros.
        for (const uint8_t frame : {3, 9})
            for (const size_t record : {kVolumeAt, kFlowAt, kWm1At}) ToBcd(Telegrams[frame], record);
    }
    // The 4-byte binary record at that offset as 8 BCD digits (DIF 0C).
    static void ToBcd(sim::Bytes& records, size_t at) {
        uint32_t value = 0;
        // The value is read little endian from at+2 to at+5; the byte at at+1 is left unchanged.
        for (int i = 3; i >= 0; --i) value = value << 8 | records.at(at + 2 + i);
        records[at] = 0x0C;
        // Two decimal digits per byte, lowest pair first. 40000 becomes 0x00, 0x00, 0x04, 0x00 and
        // reads back as "00040000", frame 3's volume in kGrid. Digits above the eighth are
        // dropped.
        for (int i = 0; i < 4; ++i, value /= 100) records[at + 2 + i] = static_cast<uint8_t>(value % 10 | (value / 10 % 10) << 4);
    }
    void Connect() {
        Rig.Meter->setTelegrams(Telegrams);
        // The telegrams, with the constructor's changes, reach the meter before connecting.
        ASSERT_TRUE(Rig.Variables->OrvexClass->CreateDirectConnection(2400, true));
        Rig.Ui.Events.clear();
    }
    // Resets of the listed frames go unanswered, which the form reports as a failure to select
    // that frame.
    void SilentFrames(std::set<uint8_t> frames) {
        sim::ProductMeterFaults faults;
        faults.unansweredResets = std::move(frames);
        Rig.Meter->setFaults(faults);
    }
    // The grid's texts, the header row first.
    TTexts Texts() const {
        const QAbstractItemModel& model = *Grid->model();
        TTexts texts;
        QStringList header;
        for (int column = 0; column < model.columnCount(); ++column)
            header.append(model.headerData(column, Qt::Horizontal).toString());
        texts.append(header);
        for (int row = 0; row < model.rowCount(); ++row) {
            QStringList line;
            for (int column = 0; column < model.columnCount(); ++column) line.append(model.index(row, column).data().toString());
            texts.append(line);
        }
        return texts;
    }
    void Open() {
        Form = std::make_unique<TFormFDRdownload>(nullptr, Rig.Variables.get());
        Grid = Form->findChild<QTableView*>(QStringLiteral("gridRecords"));
        ASSERT_NE(Grid, nullptr);
    }

    std::map<uint8_t, sim::Bytes> Telegrams;
    TProductRig Rig{"ADVANCED_10-19"};
    std::unique_ptr<TFormFDRdownload> Form;
    QTableView* Grid = nullptr;
};

// The grid of the fixture's frames: frame 2 empty, frame 6 silent and
// ignored, frame 9 with 11 records, frame 12 with 3 and frame 13 empty.
const TTexts kGrid = {
    {"Energy [kWh]", "Volume [l]", "Volume Flow [l/h]", "Power [W]", "Flow Temperature [°C]",
     "Return Temperature [°C]", "Temperature Difference  [mK]", "Operating Time [h]", "Error Flags (binary)",
     "WM1 Volume  [l]", "WM2 Volume  [l]"},
    {"FDR empty", "", "", "", "", "", "", "", "", "", ""},
    {"2000", "00040000", "200", "2000", "62", "32", "30000", "48", "0", "10000", "14000"},
    {"3000", "60000", "300", "3000", "63", "33", "30000", "72", "0", "15000", "21000"},
    {"4000", "80000", "400", "4000", "64", "34", "30000", "96", "0", "20000", "28000"},
    {"", "", "", "", "", "", "", "", "", "", ""},
    {"6000", "120000", "600", "6000", "66", "36", "30000", "144", "0", "30000", "42000"},
    {"7000", "140000", "700", "7000", "67", "37", "30000", "168", "0", "35000", "49000"},
    // 11 records: WM1 not normalised, no WM2.
    {"8000", "00160000", "800", "8000", "68", "38", "30000", "192", "0", "000040000", ""},
    {"9000", "180000", "900", "9000", "69", "39", "30000", "216", "0", "45000", "63000"},
    {"10000", "200000", "1000", "10000", "70", "40", "30000", "240", "0", "50000", ""},
    {"11000", "220000", "", "", "", "", "", "", "", "", ""},
    {"FDR empty", "", "", "", "", "", "", "", "", "", ""},
    {"13000", "260000", "1300", "13000", "73", "43", "30000", "312", "0", "65000", ""},
};

// Builds the event text of an error message; tests use it for the frame-selection failure, which
// the user answers with abort or ignore.
QString Question(const char* text) {
    return QStringLiteral("Message Error|<FONT color=\"clRed\"><B>") + QString::fromLatin1(text) +
           QStringLiteral("</B></FONT>");
}

TEST_F(FDRWindow, ReadsTheThirteenFramesIntoRowsUnderTheFirstFramesTitles) {
    Connect();
    SilentFrames({6});
    // Ignore is queued for the one failure at frame 6, so reading goes on to frame 14 and frame
    // 6's row stays blank.
    Rig.Ui.Answers = {mrIgnore};
    TCapturedLog log;
    Open();
    EXPECT_TRUE(Form->HasRecords);
    // 13 rows for frames 2 to 14, less the "FDR empty" frames 2 and 13 and the silent frame 6,
    // leave 10.
    EXPECT_EQ(Form->FramesShown, 10);
    EXPECT_EQ(Texts(), kGrid);
    EXPECT_EQ(Rig.Ui.Events,
              (QStringList{"ShowWait Reading in progress|",
                           Question("Communication error : An error occured while selecting frame to read."),
                           "HideWait"}));
    // The failure message offers abort and ignore with the error glyph.
    EXPECT_EQ(Rig.Ui.LastButtons, (TMsgDlgButtons{mbAbort, mbIgnore}));
    EXPECT_EQ(Rig.Ui.LastGlyph, gtError);

    // The fixed column at least 80 pixels, wide enough for its bold title, and
    // bold; the others sized to their contents.
    EXPECT_GE(Grid->columnWidth(0), 80);
    const QHeaderView& header = *Grid->horizontalHeader();
    // The fixed column fits its title in the header font plus one header margin on each side.
    EXPECT_GE(Grid->columnWidth(0), QFontMetrics(header.font()).horizontalAdvance(kGrid[0][0]) +
                                        2 * header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header));
    EXPECT_TRUE(Grid->model()->index(1, 0).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(Grid->model()->index(1, 1).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_GT(Grid->columnWidth(6), 64);
    EXPECT_EQ(Grid->rowHeight(3), 21);
    EXPECT_EQ(Grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(Grid->selectionBehavior(), QAbstractItemView::SelectColumns);
    EXPECT_EQ(Grid->selectionMode(), QAbstractItemView::ExtendedSelection);
    // The reading ran from the constructor, as the trace shows btReadClick right after it, so
    // btRead is not shown.
    EXPECT_FALSE(Form->findChild<QToolButton*>(QStringLiteral("btRead"))->isVisibleTo(Form.get()));

    const QStringList lines = log.Lines();
    QStringList expected = {"Functions - TFormFDRdownload constructor", "Functions - TFormFDRdownload::btReadClick",
                            "Processing - Starting reading"};
    // Each frame from 2 to 14 is selected. Silent frame 6 stops there, empty frames 2 and 13 are
    // read but show no record, and only frame 3, the first with records, writes the header line.
    for (int frame = 2; frame <= 14; ++frame) {
        expected.append(QStringLiteral("Processing - Selecting frame %1").arg(frame));
        if (frame == 6) continue;
        expected.append("Processing - Reading frame");
        if (frame == 2 || frame == 13) continue;
        expected += {"Processing - Show record frame", "Functions - TFormFDRdownload::ShowRecords"};
        if (frame == 3) expected.append("Functions - TFormFDRdownload::GridHeaderLine");
    }
    expected.append("Functions - *** TFormFDRdownload::btReadClick end");
    QStringList traced;
    // Only lines naming the form, a frame or the start are compared, so other trace lines do not
    // affect the test.
    for (const QString& line : lines)
        if (line.contains("TFormFDRdownload") || line.contains("frame") || line.contains("Starting reading"))
            traced.append(line);
    EXPECT_EQ(traced, expected);
}

TEST_F(FDRWindow, SavedAsCsvAsShownWithItsTraceLine) {
    Connect();
    SilentFrames({6});
    Rig.Ui.Answers = {mrIgnore};
    Open();
    QTemporaryDir folder;
    const QString csv = QDir(folder.path()).filePath("fdr.csv");
    TCapturedLog log;
    WhenSaveDialog(csv);
    Form->findChild<QToolButton*>(QStringLiteral("btSaveCSV"))->click();
    QStringList lines;
    // The CSV is the grid as shown, header included, with blank cells as empty fields; the BOM and
    // CRLF endings match the error log export.
    for (const QStringList& row : kGrid) lines.append(row.join(u';'));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "\xEF\xBB\xBF" + (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    // The trace line before anything else of the command.
    EXPECT_EQ(log.Lines().filter(QStringLiteral("Functions - ")).value(0), QStringLiteral("Functions - TFormFDRdownload::btSaveCSVClick"));
}

TEST_F(FDRWindow, AbortOnTheFirstFrameShowsNothingToDownloadAndNoWindow) {
    Connect();
    SilentFrames({2});
    // Aborting at the first frame leaves no records, so the form reports nothing to download and
    // OpenModal returns false.
    Rig.Ui.Answers = {mrAbort};
    // No window, and a window shown by mistake is closed.
    EXPECT_EQ(ModalsClosedWhile([this] {
                  EXPECT_FALSE(Rig.Variables->ToolWindows->OpenModal(QStringLiteral("TFormFDRdownload"), nullptr));
              }),
              0);
    EXPECT_EQ(Rig.Ui.Events,
              (QStringList{"Shade 1", "ShowWait Reading in progress|",
                           Question("Communication error : An error occured while selecting frame to read."),
                           "HideWait",
                           QStringLiteral("Message Information|<FONT color=\"clGreen\">Nothing to download</FONT>"),
                           "Shade 0"}));
    // No frame after the first was asked for.
    std::set<uint8_t> selected;
    // Each received byte stream is fed to a FrameReader; the first data byte of each frame with CI
    // 0x50 is taken as the selected frame number.
    for (const sim::Bytes& raw : Rig.Meter->receivedFrames()) {
        sim::FrameReader reader;
        for (const uint8_t byte : raw)
            if (reader.feed(byte) == sim::FrameReader::Event::Frame && reader.frame().ci == 0x50)
                selected.insert(reader.frame().data.at(0));
    }
    EXPECT_EQ(selected, std::set<uint8_t>{2});
}

// Against a scripted control: a frame shorter than the title frame is not
// asked for records past its own count.
TEST(FDRWindowScripted, NoRecordIsAskedForPastTheFramesCount) {
    TScriptedSuite suite;
    {
        // The script is set while holding the control's mutex.
        std::lock_guard lock(suite.Control.Mutex());
        // Builds a frame of count records named V0, V1, … with values 0, 1, ….
        auto frame = [](int count) {
            TScriptedOrvexX::TFrame f;
            for (int i = 0; i < count; ++i) f.Records.push_back({QStringLiteral("V%1").arg(i), QStringLiteral("%1").arg(i)});
            return f;
        };
        // Frame 2, the title frame, has 12 records; frames 3 and 4 are shorter.
        suite.Control.Script().Frames = {{2, frame(12)}, {3, frame(11)}, {4, frame(3)}};
    }
    // The form reads all frames during construction.
    TFormFDRdownload form(nullptr, suite.Variables.get());
    EXPECT_TRUE(form.HasRecords);
    // Each frame's calls from its selection on.
    std::map<int, QStringList> calls;
    int frame = 0;
    for (const QString& call : suite.Control.Calls()) {
        // 17 is the length of "MBUS_SelectFrame ", so mid(17) is the frame number; calls before
        // any selection go under key 0.
        if (call.startsWith("MBUS_SelectFrame ")) frame = call.mid(17).toInt();
        calls[frame].append(call);
    }
    for (const auto& [number, count] : std::map<int, int>{{2, 12}, {3, 11}, {4, 3}}) {
        QStringList asked;
        for (const QString& call : calls[number])
            if (call.startsWith("DR_DataValue ")) asked.append(call.mid(13));
        QStringList expected;
        // Only records 1 to count-1 are asked for: frame 4 of 3 records gets "1" and "2", and
        // frame 3 of 11 records is never asked for record 11, though the title frame has one.
        for (int record = 1; record < count; ++record) expected.append(QString::number(record));
        EXPECT_EQ(asked, expected) << number;
    }
}

}  // namespace

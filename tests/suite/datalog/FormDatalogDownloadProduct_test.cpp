// The download window end to end: the built control and the paced simulated
// KT25 with a ring of the test's records on a pseudo-terminal at 19200 bit/s.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QProgressBar>
#include <QRadioButton>
#include <QToolButton>
#include <utility>
#include <vector>

#include "configuration_suite/datalog/FormDatalogDownload.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "tests/suite/common/ModalDriver.h"
#include "tests/suite/common/XlsxSheet.h"
#include "tests/suite/datalog/DatalogProductRig.h"

namespace {

using namespace datalogrig;

// The speed both the simulated meter and the built control's connection use.
constexpr int kBaudrate = 19200;
const QString kErrorBox = QStringLiteral("Error|<FONT color=\"clRed\"><B>%1</B></FONT>");

class FormDatalogDownloadProductTest : public ::testing::Test {
protected:
    FormDatalogDownloadProductTest() { SetFormatSettings({'.', "dd/mm/yyyy", "hh:nn:ss"}); }
    // The window is destroyed first, while the format settings it reads are still set.
    ~FormDatalogDownloadProductTest() override {
        Form.reset();
        SetFormatSettings({});
    }
    void SetUp() override {
        // The window is made only over a connected product. Making it reads the ring's state, so
        // the labels hold 1008 and the last date before any fetch.
        ASSERT_TRUE(Product.Connected) << Product.Ui.Events.join(QLatin1Char('\n')).toStdString();
        Form = std::make_unique<TFormDatalogDownload>(nullptr, Product.Variables.get());
        ASSERT_TRUE(Product.Messages().isEmpty()) << Product.Messages().join(QLatin1Char('\n')).toStdString();
    }
    // Chooses all or newest, then clears the events, so Messages() afterwards holds only what the
    // fetch reported.
    void Fetch(bool all) {
        Form->findChild<QRadioButton*>(all ? QStringLiteral("rbFetchAll") : QStringLiteral("rbFetchNewest"))->click();
        Product.Ui.Events.clear();
        Form->findChild<QToolButton*>(QStringLiteral("btFetch"))->click();
    }
    QStringList Row(int r) const {
        QStringList cells;
        const QAbstractItemModel& model = *Form->Grid.Model();
        for (int c = 0; c < model.columnCount(); ++c) cells.append(model.index(r, c).data().toString());
        return cells;
    }
    QStringList Titles() const {
        QStringList titles;
        const QAbstractItemModel& model = *Form->Grid.Model();
        for (int c = 0; c < model.columnCount(); ++c) titles.append(model.headerData(c, Qt::Horizontal).toString());
        return titles;
    }

    // Saves through the save dialog, answered with the name in the folder; the file's bytes.
    QByteArray Save(const char* button, const QString& name) {
        // Answers the save dialog by choosing the temporary folder and typing the name. The file
        // is read back once the click returns.
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->setDirectory(Folder.path());
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(name);
            static_cast<QDialog*>(dialog)->accept();
        });
        Form->findChild<QToolButton*>(QString::fromLatin1(button))->click();
        QFile file(Folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return file.readAll();
    }
    // Waits up to 30 seconds and returns the program's standard output only.
    static QByteArray Run(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
        return process.readAllStandardOutput();
    }

    QTemporaryDir Folder;
    TDatalogProduct Product{kBaudrate};
    std::unique_ptr<TFormDatalogDownload> Form;
};

TEST_F(FormDatalogDownloadProductTest, FetchAllShowsEveryRecordOfTheFullRingThenAnotherMaskItsOwnTexts) {
    EXPECT_EQ(Form->findChild<QLabel*>(QStringLiteral("lblRecordNumber"))->text(), QStringLiteral("1008"));
    EXPECT_EQ(Form->findChild<QLabel*>(QStringLiteral("lblLastDate"))->text(), QStringLiteral("12/12/2026 10:00:00"));
    // The progress and whether Abort shows, at each change.
    std::vector<std::pair<int, bool>> progress;
    QWidget* abort = Form->findChild<QWidget*>(QStringLiteral("btAbort"));
    QObject::connect(Form->findChild<QProgressBar*>(QStringLiteral("progressDownload")), &QProgressBar::valueChanged,
                     [&](int value) { progress.emplace_back(value, !abort->isHidden()); });
    Fetch(true);
    ASSERT_TRUE(Product.Messages().isEmpty()) << Product.Messages().join(QLatin1Char('\n')).toStdString();
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress.back().first, 100);
    // The bar never goes back, ends at 100 and shows Abort at some value in between.
    for (size_t k = 1; k < progress.size(); ++k) EXPECT_LE(progress[k - 1].first, progress[k].first);
    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(),
                            [](const auto& p) { return p.first > 0 && p.first < 100 && p.second; }));
    EXPECT_TRUE(abort->isHidden());

    EXPECT_EQ(Titles(), (QStringList{QString(), QStringLiteral("Power [kW]"), QStringLiteral("Supply temperature [°C]"),
                                     QStringLiteral("Energy heating [MWh]"), QStringLiteral("WaterMeter #1 Volume [m3]"),
                                     QStringLiteral("Time over threshold #1 [hrs]"),
                                     QStringLiteral("Power peak date and time"), QStringLiteral("Errors"),
                                     QStringLiteral("Errors")}));
    // The header row and one row per record, the oldest (ring index 5) first.
    ASSERT_EQ(Form->Grid.Model()->rowCount(), 1008);
    for (int r = 0; r < 1008; ++r) {
        // Records run oldest first from the write index: r = 0 is ring record 5, r = 1003 is ring
        // record 0 and r = 1007 is ring record 4, the newest.
        const size_t i = (5 + static_cast<size_t>(r)) % 1008;
        const QStringList row = Row(r);
        ASSERT_EQ(row.mid(1, 6), CellsA(i)) << "ring record " << i;
        // The error text is empty exactly when the word's low 11 bits are zero.
        ASSERT_EQ(row.at(8).isEmpty(), (ErrorWord(i) & 0x7FF) == 0) << "ring record " << i;
        ASSERT_EQ(Form->Grid.RecordErrorWords[static_cast<size_t>(r)], ErrorWord(i));
    }
    // Row 1003 is ring record 0, holding the edge values: temperature 61.5 and error word 0x41.
    EXPECT_EQ(Row(1003).mid(2, 1) + Row(1003).mid(8), (QStringList{QStringLiteral("61.50"),
                                                                     QStringLiteral("Inlet temp acquisition / Flow value")}));
    EXPECT_EQ(Row(1003).at(3), QStringLiteral("999999.99"));
    EXPECT_EQ(Form->Grid.ColumnSeries[2][1003].Value, 999999.99);
    EXPECT_EQ(Row(1007).at(0), QStringLiteral("12/12/2026 10:00:00"));
    EXPECT_EQ(Row(1006).at(0), QStringLiteral("12/12/2026 09:45:00"));

    // Column 7 is the icon column. Row 1003 (word 0x41) opens an error box whose causes are split
    // by <BR>. Row 1004, ring record 1 with word 0, opens "No error".
    Form->gridRecordsDblClickCell(1003, 7);
    Form->gridRecordsDblClickCell(1004, 7);
    EXPECT_EQ(Product.Messages(), (QStringList{kErrorBox.arg(QStringLiteral("Inlet temp acquisition<BR>Flow value")),
                                               QStringLiteral("Information|<FONT color=\"clGreen\">No error</FONT>")}));

    // The same slots under another mask: its own decimals and scales.
    Product.SetRing(1008, 5, kMaskB);
    Fetch(false);
    ASSERT_TRUE(Product.Messages().isEmpty()) << Product.Messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Titles().mid(1, 6),
              (QStringList{QStringLiteral("Supply temperature [°C]"), QStringLiteral("Return temperature [°C]"),
                           QStringLiteral("Volume [m3]"), QStringLiteral("WaterMeter #2 Volume [m3]"),
                           QStringLiteral("Time over threshold #2 [hrs]"), QStringLiteral("Flow peak date and time")}));
    ASSERT_EQ(Form->Grid.Model()->rowCount(), 1);
    EXPECT_EQ(Row(0).mid(1, 6), CellsB(4));
    EXPECT_EQ(Row(0).at(0), QStringLiteral("12/12/2026 10:00:00"));
}

TEST_F(FormDatalogDownloadProductTest, ThreeRecordsAreStampedSavedWithTheirErrorTextsAndPrintedWithout) {
    // A ring of 3 records with write index 3 gives records 0, 1 and 2 in order, 15 minutes apart
    // back from 10:00. Record 2: 2.5 → 2.500, counter 2002 at 0.01 → 20.02, water meter 2 × 37 +
    // 150 = 224 → 2.24, hours 4000000000 − 2000. The CSV has a single Errors column holding text.
    Product.SetRing(3, 3, kMaskA);
    Fetch(true);
    ASSERT_TRUE(Product.Messages().isEmpty()) << Product.Messages().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(Form->Grid.Model()->rowCount(), 3);
    const QByteArray csv =
        "\xEF\xBB\xBF;Power [kW];Supply temperature [\xC2\xB0" "C];Energy heating [MWh];WaterMeter #1 Volume [m3];"
        "Time over threshold #1 [hrs];Power peak date and time;Errors\r\n"
        "12/12/2026 09:30:00;12345.680;61.50;999999.99;1.5;4000000000;01/01/2026 01:00:00;"
        "Inlet temp acquisition / Flow value\r\n"
        "12/12/2026 09:45:00;12.346;1.25;1234.56;1.87;3999999000;02/02/2026 02:01:00;\r\n"
        "12/12/2026 10:00:00;2.500;2.25;20.02;2.24;3999998000;03/03/2026 03:02:00;"
        "Outlet temp acquisition / Outlet temp value / Flow value\r\n";
    EXPECT_EQ(Save("btSaveCSV", "records.csv"), csv);
    // The other kinds hold the same texts.
    QStringList texts;
    // Skips the 3-byte UTF-8 mark, then gathers every non-empty cell text.
    for (const QByteArray& line : csv.mid(3).split('\n'))
        for (const QByteArray& cell : line.trimmed().split(';'))
            if (!cell.isEmpty()) texts.append(QString::fromUtf8(cell));
    const QString html = QString::fromUtf8(Save("btSaveHTML", "records.htm"));
    for (const QString& text : texts) EXPECT_TRUE(html.contains(text.toHtmlEscaped())) << text.toStdString();
    Save("btSaveXLS", "records.xlsx");
    QStringList shown;
    int numbers = 0;
    for (const auto& [at, cell] : ReadXlsxSheet(Folder.filePath("records.xlsx"))) {
        shown.append(cell.Shown);
        numbers += cell.Number ? 1 : 0;
    }
    for (const QString& text : texts) EXPECT_TRUE(shown.contains(text)) << text.toStdString();
    // The five values of each record are numbers; stamps, titles and error texts stay texts.
    EXPECT_EQ(numbers, 3 * 5);
    // The screen and the printout show images in the errors column.
    EXPECT_TRUE(Form->Grid.Model()->index(0, 7).data().toString().isEmpty());
    // Picks the print dialog's last printer entry and names records.pdf in the folder; pdftotext
    // then reads the text back.
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QPrintDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        if (auto* printers = dialog->findChild<QComboBox*>("printers")) printers->setCurrentIndex(printers->count() - 1);
        dialog->findChild<QLineEdit*>("filename")->setText(Folder.filePath("records.pdf"));
        dialog->accept();
    });
    Form->findChild<QToolButton*>(QStringLiteral("btPrint"))->click();
    const QString printed = QString::fromUtf8(Run("pdftotext", {Folder.filePath("records.pdf"), "-"}));
    EXPECT_TRUE(printed.contains(QStringLiteral("12345.680")));
    EXPECT_TRUE(printed.contains(QStringLiteral("09:30:00")));
    // The printout has no error texts, only the icon column.
    EXPECT_FALSE(printed.contains(QStringLiteral("Flow value")));
    EXPECT_TRUE(Product.Messages().isEmpty());
}

TEST_F(FormDatalogDownloadProductTest, AnAbortMidWayKeepsTheGrid) {
    Fetch(false);
    ASSERT_EQ(Form->Grid.Model()->rowCount(), 1);
    const QStringList shown = Row(0);
    QToolButton* abort = Form->findChild<QToolButton*>(QStringLiteral("btAbort"));
    // Clicks Abort at the first change from 10 to 99 while Abort is visible; the grid from the
    // earlier fetch must remain.
    QObject::connect(Form->findChild<QProgressBar*>(QStringLiteral("progressDownload")), &QProgressBar::valueChanged,
                     [&](int value) {
                         if (value >= 10 && value < 100 && !abort->isHidden()) abort->click();
                     });
    Fetch(true);
    EXPECT_EQ(Product.Messages(), QStringList{kErrorBox.arg(QStringLiteral("Communication interrupted"))});
    ASSERT_EQ(Form->Grid.Model()->rowCount(), 1);
    EXPECT_EQ(Row(0), shown);
}

TEST_F(FormDatalogDownloadProductTest, FailuresShowTheirMessageAndKeepTheGrid) {
    Fetch(false);
    ASSERT_EQ(Form->Grid.Model()->rowCount(), 1);
    const QStringList shown = Row(0);
    struct Case {
        const char* name;
        int writeIndex;
        sim::ProductMeterFaults faults;
        QString message;
        bool downloads;
    };
    // With write index 1000, fetch all reads 1000 to 1007 and then the rest. Failing the fourth
    // EEPROM read and every later one lands in the second part.
    sim::ProductMeterFaults secondPart;  // 1000..1007 takes three reads
    secondPart.failEepromRead = 4;
    secondPart.failLaterEepromReads = true;
    sim::ProductMeterFaults eeprom;
    eeprom.failEepromRead = 1;
    eeprom.failLaterEepromReads = true;
    sim::ProductMeterFaults silent;
    silent.silent = true;
    // downloads tells whether an EEPROM read must appear among the new frames. The silent case
    // fails before any download.
    const Case cases[] = {
        {"the second part of a wrapped range fails", 1000, secondPart, QStringLiteral("Communication error"), true},
        {"the meter stops answering the download", 5, eeprom, QStringLiteral("Communication error"), true},
        {"the ring's state cannot be read", 5, silent,
         QStringLiteral("Communication error\nUnable to read Variable area"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Product.SetRing(1008, c.writeIndex, kMaskA);
        Product.Meter->setFaults(c.faults);
        // Frames heard before this case are skipped by the check below.
        const size_t heard = Product.Meter->receivedFrames().size();
        Fetch(true);
        EXPECT_EQ(Product.Messages(), QStringList{kErrorBox.arg(c.message)});
        ASSERT_EQ(Form->Grid.Model()->rowCount(), 1);
        EXPECT_EQ(Row(0), shown);
        const std::vector<sim::Bytes> frames = Product.Meter->receivedFrames();
        // Frames longer than 6 bytes whose seventh byte is 0xA2 count as an EEPROM read.
        const bool eepromRead = std::any_of(frames.begin() + static_cast<long>(heard), frames.end(),
                                            [](const sim::Bytes& f) { return f.size() > 6 && f[6] == 0xA2; });
        EXPECT_EQ(eepromRead, c.downloads);
        // The faults are cleared so the next case starts from a meter that answers.
        Product.Meter->setFaults({});
    }
}

}  // namespace

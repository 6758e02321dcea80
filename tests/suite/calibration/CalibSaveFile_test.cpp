/*
 * Checks the calibration log writer and the restore file. The fixture pins the global date and
 * time formats so the expected text is fixed, restores the saved settings on destruction, and
 * gives each test a fresh temporary folder. The log tests compare the exact bytes of
 * semicolon-separated records, and the restore tests cover writing, reading back, defaults and
 * completeness.
 */
#include "configuration_suite/calibration/CalibSaveFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "configuration_suite/calibration/CalibSaveFileRestore.h"
#include "tests/common/TempFolder.h"

namespace {

// The nineteen column names, ending in CRLF, that a new log file must start with exactly once.
const QByteArray Header =
    "DateTime;Type;Qp;Ref;Temp;FreqGExp;FreqVSon;FreqSignalAmpl;FreqQus;InitOffset;InitK;InitCLQ;Sensibility;"
    "ComputedK;ComputedCLQ;PulsesQpBench;PulsesQpProduct;PulsesQiBench;PulsesQiProduct\r\n";

class CalibFilesTest : public ::testing::Test {
protected:
    CalibFilesTest() : saved_(GetFormatSettings()) {
        TFormatSettings settings = saved_;
        settings.ShortDateFormat = "dd/mm/yyyy";
        settings.LongTimeFormat = "hh:nn:ss";
        SetFormatSettings(settings);
    }
    ~CalibFilesTest() override { SetFormatSettings(saved_); }
    // Changes only the decimal separator; the destructor still restores every saved setting.
    void SetSeparator(char separator) {
        TFormatSettings settings = GetFormatSettings();
        settings.DecimalSeparator = separator;
        SetFormatSettings(settings);
    }
    QString Path(const char* name) const { return QString::fromStdString((Folder / name).string()); }
    // A file that cannot be opened reads as empty, so a missing file fails the comparison instead
    // of throwing.
    QByteArray Read(const char* name) const {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A record with every field set, a float in exponent form among them.
    static void Fill(TCalibSaveFile& log) {
        log.DateTime = EncodeDateTime(2026, 12, 12, 21, 5, 30);
        log.Type = QStringLiteral("KTWave2");
        log.Qp = 1500;
        // The degree sign must reach the file as the single byte written \xB0 in the expected
        // records.
        log.Ref = QStringLiteral("Qp 1.5 L110 °");
        log.Temp = QStringLiteral("21");
        log.FreqGExp = 40;
        log.FreqVSon = 14;
        log.FreqSignalAmpl = 15;
        log.FreqQus = 6;
        log.InitOffset = 120;
        log.InitK = 1.5f;
        log.InitCLQ = -2.31f;
        log.Sensibility = -1.36f;
        // The expected text keeps 1.5e-7 in exponent form with 15 significant digits, but prints
        // 1.2345e-5 in fixed notation.
        log.ComputedK = 1.5e-7f;
        log.ComputedCLQ = 1.2345e-5f;
        log.PulsesQpBench = 1000;
        log.PulsesQpProduct = 1010;
        log.PulsesQiBench = 1000;
        log.PulsesQiProduct = 990;
    }

    const ovtest::TempFolder Folder{"ovis-calib-"};

private:
    const TFormatSettings saved_;
};

struct SeparatorCase {
    char separator;
    const char* record;
};

class CalibRecordCases : public CalibFilesTest, public ::testing::WithParamInterface<SeparatorCase> {};

TEST_P(CalibRecordCases, RecordIsOneLineOfNineteenFieldsInWindows1252) {
    SetSeparator(GetParam().separator);
    {
        TCalibSaveFile log(Path("calib.txt"));
        ASSERT_TRUE(log.IsOpen());
        Fill(log);
        ASSERT_TRUE(log.AppendRecord());
    }
    EXPECT_EQ(Read("calib.txt"), Header + QByteArray(GetParam().record));
}

// The same record under both separators: only the five float fields change, and the date and
// integer fields stay identical.
INSTANTIATE_TEST_SUITE_P(
    Separators, CalibRecordCases,
    ::testing::Values(
        SeparatorCase{'.', "12/12/2026 21:05:30;KTWave2;1500;Qp 1.5 L110 \xB0;21;40;14;15;6;120;1.5;-2.30999994277954;"
                           "-1.36000001430511;1.50000005305628E-7;0.0000123449999591685;1000;1010;1000;990\r\n"},
        SeparatorCase{',', "12/12/2026 21:05:30;KTWave2;1500;Qp 1.5 L110 \xB0;21;40;14;15;6;120;1,5;-2,30999994277954;"
                           "-1,36000001430511;1,50000005305628E-7;0,0000123449999591685;1000;1010;1000;990\r\n"}));

// The second log opens the existing file and appends without a second header. ClearRecord resets
// the text fields to "unknown", Temp to empty, the frequencies to 65535 and the other numbers to
// 0, but keeps Qp.
TEST_F(CalibFilesTest, HeaderIsWrittenOnceAndClearedRecordsShowUnsetValues) {
    {
        TCalibSaveFile log(Path("calib.txt"));
        log.Qp = 600;
        log.DateTime = EncodeDateTime(2026, 12, 12, 8, 0, 1);
        ASSERT_TRUE(log.AppendRecord());
    }
    {
        TCalibSaveFile log(Path("calib.txt"));
        Fill(log);
        log.ClearRecord();
        log.DateTime = EncodeDateTime(2026, 12, 13, 9, 1, 2);
        ASSERT_TRUE(log.AppendRecord());
        // Qp survives clearing.
        EXPECT_EQ(log.Qp, 1500);
    }
    EXPECT_EQ(Read("calib.txt"), Header +
                                     "12/12/2026 08:00:01;unknown;600;unknown;;65535;65535;65535;65535;65535;0;0;0;0;0;"
                                     "0;0;0;0\r\n"
                                     "13/12/2026 09:01:02;unknown;1500;unknown;;65535;65535;65535;65535;65535;0;0;0;0;0;"
                                     "0;0;0;0\r\n");
}

TEST_F(CalibFilesTest, ALogThatCannotBeOpenedSaysSoAndWritesNothing) {
    // A folder at the file's path makes opening fail, which is how the test forces an unwritable
    // log.
    ASSERT_TRUE(QDir().mkdir(Path("calib.txt")));  // a folder in its place
    TCalibSaveFile log(Path("calib.txt"));
    EXPECT_FALSE(log.IsOpen());
    EXPECT_FALSE(log.AppendRecord());
}

// The restore file uses CRLF line ends and a blank line between its sections; reading it back and
// writing again must give the same bytes.
TEST_F(CalibFilesTest, RestoreFileIsWrittenAsIniTextAndReadBack) {
    TCalibSaveFileRestore restore(Path("LastCalib.txt"));
    restore.NumSerie = QStringLiteral("00012345");
    restore.FreqGexp = 40;
    restore.FreqVSon = 14;
    restore.FreqSignalAmpl = 15;
    restore.FreqQus = 255;
    ASSERT_TRUE(restore.Write());
    const QByteArray text =
        "[Product]\r\nNumSerie=00012345\r\n\r\n[Frequence]\r\nFreqGexp=40\r\nFreqVSon=14\r\nFreqSignalAmpl=15\r\n"
        "FreqQus=255\r\n";
    EXPECT_EQ(Read("LastCalib.txt"), text);

    TCalibSaveFileRestore back(Path("LastCalib.txt"));
    ASSERT_TRUE(back.Read());
    EXPECT_TRUE(back.IsComplete());
    EXPECT_EQ(back.NumSerie, "00012345");
    EXPECT_EQ((std::array{back.FreqGexp, back.FreqVSon, back.FreqSignalAmpl, back.FreqQus}),
              (std::array{40, 14, 15, 255}));
    // Written again, byte for byte the same.
    ASSERT_TRUE(back.Write());
    EXPECT_EQ(Read("LastCalib.txt"), text);
}

TEST_F(CalibFilesTest, MissingOrBadKeysReadAsDefaultsAndTheFileIsIncomplete) {
    struct File {
        const char* name;
        const char* content;
        std::array<int, 4> periods;
        const char* serial;
    };
    // Missing or unparsable keys fall back to the periods 60, 10, 10, 1 and the serial "00000000".
    // Values outside 0 to 255 are kept as read but make the file incomplete; "4x" falls back to
    // 60.
    const File files[] = {
        {"no periods", "[Product]\r\nNumSerie=00012345\r\n", {60, 10, 10, 1}, "00012345"},
        {"no sections", "[Other]\r\nNumSerie=1\r\n", {60, 10, 10, 1}, "00000000"},
        {"empty", "", {60, 10, 10, 1}, "00000000"},
        {"a period not a number",
         "[Product]\nNumSerie=1\n[Frequence]\nFreqGexp=4x\nFreqVSon=2\nFreqSignalAmpl=3\nFreqQus=4\n", {60, 2, 3, 4}, "1"},
        // A product keeps a period in a byte.
        {"a period above 255",
         "[Product]\nNumSerie=1\n[Frequence]\nFreqGexp=99999\nFreqVSon=2\nFreqSignalAmpl=3\nFreqQus=4\n",
         {99999, 2, 3, 4}, "1"},
        {"a period of 256",
         "[Product]\nNumSerie=1\n[Frequence]\nFreqGexp=1\nFreqVSon=2\nFreqSignalAmpl=3\nFreqQus=256\n",
         {1, 2, 3, 256}, "1"},
        {"a negative period",
         "[Product]\nNumSerie=1\n[Frequence]\nFreqGexp=1\nFreqVSon=-1\nFreqSignalAmpl=3\nFreqQus=4\n",
         {1, -1, 3, 4}, "1"},
    };
    for (const File& file : files) {
        Folder.write("LastCalib.txt", file.content);
        TCalibSaveFileRestore restore(Path("LastCalib.txt"));
        ASSERT_TRUE(restore.Read()) << file.name;
        EXPECT_FALSE(restore.IsComplete()) << file.name;
        EXPECT_EQ((std::array{restore.FreqGexp, restore.FreqVSon, restore.FreqSignalAmpl, restore.FreqQus}),
                  file.periods)
            << file.name;
        EXPECT_EQ(restore.NumSerie, file.serial) << file.name;
    }
    TCalibSaveFileRestore missing(Path("none.txt"));
    // Read fails only when the file itself is missing; a file with bad keys still reads.
    EXPECT_FALSE(missing.Read());
    // The last period each byte holds.
    Folder.write("LastCalib.txt",
                 "[Product]\nNumSerie=1\n[Frequence]\nFreqGexp=255\nFreqVSon=0\nFreqSignalAmpl=3\nFreqQus=4\n");
    TCalibSaveFileRestore edge(Path("LastCalib.txt"));
    ASSERT_TRUE(edge.Read());
    EXPECT_TRUE(edge.IsComplete());
}

TEST_F(CalibFilesTest, ARestoreFileThatCannotBeWrittenSaysSo) {
    // A folder in place of the file makes Write return false.
    ASSERT_TRUE(QDir().mkdir(Path("LastCalib.txt")));
    TCalibSaveFileRestore restore(Path("LastCalib.txt"));
    EXPECT_FALSE(restore.Write());
}

}  // namespace

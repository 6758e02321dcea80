/*
 * Tests the suite's free helper functions: decimal-string shaping and unit conversion, text
 * replacing, counting and splitting, date conversion, writing embedded resources to files, and
 * file-version and program-folder lookups. The number helpers read the global decimal separator.
 * Their tests therefore run once with '.' and once with ',' through a fixture that swaps the
 * format settings in and restores them after each test.
 */
#include "configuration_suite/shell/SuiteHelpers.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "mbus/FormatSettings.h"

namespace {

// Number helpers under both decimal separators: the cases are written with
// "." and each "." stands for the separator in force.
class SuiteNumbers : public testing::TestWithParam<char> {
protected:
    // The whole format is copied so only the separator changes; TearDown puts the saved copy back
    // so later tests see the original.
    void SetUp() override {
        saved_ = GetFormatSettings();
        TFormatSettings settings = saved_;
        settings.DecimalSeparator = GetParam();
        SetFormatSettings(settings);
    }
    void TearDown() override { SetFormatSettings(saved_); }

    // Turns a case written with '.' into the separator in force: under ',' the text "1.5" becomes
    // "1,5".
    QString N(const char* text) const {
        return QString::fromLatin1(text).replace(QLatin1Char('.'), QLatin1Char(GetParam()));
    }

private:
    TFormatSettings saved_;
};

TEST_P(SuiteNumbers, NormalizeDecimalString) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"001.500", "1.5"}, {"12", "12"}, {"0.000", "0"}, {".5", "0.5"},
                 {"123.450", "123.45"}, {"100.000", "100"}, {"000", "0"}, {"0", "0"}};
    // Leading zeros shrink to one before the separator and trailing decimal zeros go. A separator
    // left with nothing after it goes as well: "001.500" gives "1.5" and "100.000" gives "100". A
    // bare ".5" gains a leading "0".
    for (const auto& c : cases) EXPECT_EQ(NormalizeDecimalString(N(c.in)), N(c.out)) << c.in;
}

TEST_P(SuiteNumbers, SetDecimalCountCutsWithoutRoundingOrPads) {
    // The fraction is cut, not rounded: "12.3459" to 3 places gives "12.345". Short fractions are
    // padded with zeros, and 0 places drops the separator. A number with no separator is left as
    // it is, but a bare trailing separator counts as one and is padded.
    EXPECT_EQ(SetDecimalCount(N("12.3456"), 2), N("12.34"));
    EXPECT_EQ(SetDecimalCount(N("12.3459"), 3), N("12.345"));
    EXPECT_EQ(SetDecimalCount(N("12.3"), 3), N("12.300"));
    EXPECT_EQ(SetDecimalCount(N("12.3"), 0), N("12"));
    EXPECT_EQ(SetDecimalCount(N("12"), 2), N("12"));
    EXPECT_EQ(SetDecimalCount(N("12."), 1), N("12.0"));
}

// The codes tested group into families 0-4, 5-8, 9-11, 12-13, 14-15 with 20, 16-17 and 18-19; only
// pairs within one family convert.
TEST_P(SuiteNumbers, ConvertUnitMovesTheSeparatorWithinAFamily) {
    const struct {
        int from, to;
        const char* in;
        const char* out;
    } cases[] = {
        // The separator moves; zeros are neither added in front nor trimmed.
        {3, 2, "1234567", "1234.567"},       {2, 3, "1234.567", "1234567"},
        {0, 4, "1", "1000000000000"},        {4, 0, "1000000000000", "1.000000000000"},
        {5, 8, "1.5", "1500000000"},         {8, 5, "2500000000", "2.500000000"},
        {9, 11, "1.5", "1500000"},           {11, 9, "1500000", "1.500000"},
        {20, 14, "5", "0.000005"},           {14, 20, "0.000005", "0000005"},
        {15, 14, "250", "0.250"},            {12, 13, "1500", "1.500"},
        {13, 12, "1.5", "1500"},             {16, 17, "2500", "2.500"},
        {17, 16, "2.5", "2500"},             {18, 19, "1.5", "1500"},
        {19, 18, "1500", "1.500"},           {7, 7, "001.50", "001.50"},
        {3, 2, "-50", "-0.050"},             {2, 3, "-0.05", "-0050"},
        {10, 9, "12.34", "0.01234"},
    };
    // Each pair fixes a power of ten, and only the separator moves. 3 to 2 moves it three places
    // left, so "1234567" becomes "1234.567"; 0 to 4 moves it twelve places right. Moving left past
    // the digits pads zeros after the sign, so "-50" becomes "-0.050". Moving right keeps leading
    // zeros, so "-0.05" becomes "-0050".
    for (const auto& c : cases) EXPECT_EQ(ConvertUnit(c.from, c.to, N(c.in)), N(c.out)) << c.from << "->" << c.to;
}

TEST_P(SuiteNumbers, ConvertUnitRefusesOtherFamiliesAndUnknownCodes) {
    // Known codes in different families give "Impossible conversion". An unknown source code gives
    // "Unknown conversion", but a known source with an unknown target (4 to 21) is still
    // "Impossible".
    EXPECT_EQ(ConvertUnit(1, 5, N("1.5")), QStringLiteral("Impossible conversion"));
    EXPECT_EQ(ConvertUnit(14, 11, N("1")), QStringLiteral("Impossible conversion"));
    EXPECT_EQ(ConvertUnit(20, 4, N("1")), QStringLiteral("Impossible conversion"));
    EXPECT_EQ(ConvertUnit(4, 21, N("1")), QStringLiteral("Impossible conversion"));
    EXPECT_EQ(ConvertUnit(21, 4, N("1")), QStringLiteral("Unknown conversion"));
    EXPECT_EQ(ConvertUnit(255, 255, N("1")), QStringLiteral("Unknown conversion"));
}

// gtest parameter names may hold only letters, digits and underscores, so '.' and ',' are named
// Point and Comma.
INSTANTIATE_TEST_SUITE_P(Separators, SuiteNumbers, testing::Values('.', ','),
                         [](const testing::TestParamInfo<char>& info) {
                             return info.param == '.' ? std::string("Point") : std::string("Comma");
                         });

TEST(SuiteTexts, ReplaceCharAndReplaceString) {
    // The final flag limits the change to the first match: with true, only the first ',' in
    // "1,5,7" becomes '.'.
    EXPECT_EQ(ReplaceChar(QStringLiteral("1,5,7"), QLatin1Char(','), QLatin1Char('.'), true), QStringLiteral("1.5,7"));
    EXPECT_EQ(ReplaceChar(QStringLiteral("1,5,7"), QLatin1Char(','), QLatin1Char('.'), false), QStringLiteral("1.5.7"));
    // Inserted text is not searched again, so replacing "a" by "aa" doubles each "a" once instead
    // of looping.
    EXPECT_EQ(ReplaceString(QStringLiteral("aXa"), QStringLiteral("a"), QStringLiteral("aa"), false),
              QStringLiteral("aaXaa"));
    EXPECT_EQ(ReplaceString(QStringLiteral("aXa"), QStringLiteral("a"), QStringLiteral("aa"), true),
              QStringLiteral("aaXa"));
    // An empty replacement deletes every match; an empty search text leaves the input as it is.
    EXPECT_EQ(ReplaceString(QStringLiteral("aaa"), QStringLiteral("a"), QString(), false), QString());
    EXPECT_EQ(ReplaceString(QStringLiteral("abc"), QString(), QStringLiteral("x"), false), QStringLiteral("abc"));
    EXPECT_EQ(ReplaceString(QStringLiteral("a\nb\n"), QStringLiteral("\n"), QStringLiteral("<BR>"), false),
              QStringLiteral("a<BR>b<BR>"));
}

TEST(SuiteTexts, CountSplitAndTrim) {
    // Matches do not overlap: "aaaa" holds "aa" twice and "aaa" holds it once.
    EXPECT_EQ(CountOccurrences(QStringLiteral("aaaa"), QStringLiteral("aa")), 2);
    EXPECT_EQ(CountOccurrences(QStringLiteral("aaa"), QStringLiteral("aa")), 1);
    EXPECT_EQ(CountOccurrences(QStringLiteral("abc"), QString()), 0);
    // Empty fields are kept, including one after a trailing separator, so ";;" gives three fields.
    // An empty input gives one empty field.
    EXPECT_EQ(SplitString(QStringLiteral("a;b;"), QLatin1Char(';')),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QString()}));
    EXPECT_EQ(SplitString(QString(), QLatin1Char(';')), QStringList{QString()});
    EXPECT_EQ(SplitString(QStringLiteral(";;"), QLatin1Char(';')).size(), 3);
    // At least one character is left: "000" trims to "0" and a lone "0" stays.
    EXPECT_EQ(RemoveTrailingChar(QStringLiteral("0"), QLatin1Char('0')), QStringLiteral("0"));
    EXPECT_EQ(RemoveTrailingChar(QStringLiteral("000"), QLatin1Char('0')), QStringLiteral("0"));
    EXPECT_EQ(RemoveTrailingChar(QStringLiteral("100"), QLatin1Char('0')), QStringLiteral("1"));
}

TEST(SuiteDates, CombineDateAndTimeAndTheControlsDates) {
    const TDateTime date = EncodeDateTime(2024, 2, 29, 23, 59, 59);
    const TDateTime time = EncodeDateTime(1999, 1, 1, 6, 30, 15);
    // The date comes from the first argument and the time of day from the second.
    EXPECT_DOUBLE_EQ(CombineDateAndTime(date, time), EncodeDateTime(2024, 2, 29, 6, 30, 15));
    const QDateTime q = DateTimeToQDateTime(EncodeDateTime(2026, 12, 12, 13, 45, 7, 250));
    EXPECT_EQ(q, QDateTime(QDate(2026, 12, 12), QTime(13, 45, 7, 250)));
    // Milliseconds survive both ways; the conversion back is compared within 1e-9 of a day.
    EXPECT_NEAR(QDateTimeToDateTime(q), EncodeDateTime(2026, 12, 12, 13, 45, 7, 250), 1e-9);
    // A zero day count maps to the epoch at midnight.
    EXPECT_EQ(DateTimeToQDateTime(0), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
}

TEST(SuiteResources, WritesNamedBitmapsAndRawData) {
    QTemporaryDir dir;
    const QString bmp = dir.filePath(QStringLiteral("up.bmp"));
    SaveBitmapResourceToFile(QStringLiteral("UP_BMP"), bmp);
    QFile written(bmp);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // A bitmap resource is written as a whole file with its "BM" header, not as bare pixel data,
    // so QImage can load it.
    EXPECT_EQ(written.read(2), QByteArray("BM"));
    EXPECT_FALSE(QImage(bmp).isNull());

    const QString gif = dir.filePath(QStringLiteral("trans.gif"));
    SaveResourceToFile(QStringLiteral("TRANS_GIF"), gif);
    QFile raw(gif);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // The written file begins with the GIF header, as the stored resource does.
    EXPECT_TRUE(raw.readAll().startsWith("GIF89a"));
}

TEST(SuiteResources, FailuresRaiseAndLeaveNoFile) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("x.bin"));
    // A missing resource raises EResourceError before any file is made, so the target path stays
    // absent.
    EXPECT_THROW(SaveResourceToFile(QStringLiteral("NO_SUCH_RESOURCE"), target), EResourceError);
    EXPECT_THROW(SaveBitmapResourceToFile(QStringLiteral("NO_SUCH_BMP"), target), EResourceError);
    EXPECT_FALSE(QFile::exists(target));
    // A target folder that does not exist is not created; the write raises instead.
    EXPECT_THROW(SaveResourceToFile(QStringLiteral("TRANS_GIF"), dir.filePath(QStringLiteral("missing/x.gif"))),
                 EResourceError);
}

TEST(SuiteFiles, VersionOfTheProgramAndOfOtherFiles) {
    // The program's own version has four dot-separated parts.
    const QStringList parts = GetFileVersion(QCoreApplication::applicationFilePath()).split(QLatin1Char('.'));
    EXPECT_EQ(parts.size(), 4);
    EXPECT_EQ(GetFileVersion(QStringLiteral(OV_SOURCE_DIR "/CMakeLists.txt")), QStringLiteral("0.0.0.0"));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The text goes out as its bytes with nothing added: no length prefix and no terminator.
    WriteStringToStream(buffer, QStringLiteral("<P>x</P>"));
    EXPECT_EQ(buffer.data(), QByteArray("<P>x</P>"));
    // The program folder is the environment's program-directory value with a trailing '/'.
    EXPECT_EQ(GetProgramFolder(), qEnvironmentVariable("OVIS_PROGRAM_DIR") + QLatin1Char('/'));
}

}  // namespace

// Every string number the suite's sources ask for is in the English table.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "configuration_suite/shell/StringTable.h"

namespace {

// Reads the English table resource as lines of number, tab and text, and collects the numbers.
// Lines with no tab or with a tab first are skipped, and a number part that is not numeric becomes
// 0.
QSet<int> EnglishNumbers() {
    QSet<int> numbers;
    QFile file(QStringLiteral(":/strings/en.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    for (const QByteArray& line : file.readAll().split('\n'))
        if (const qsizetype tab = line.indexOf('\t'); tab > 0) numbers.insert(line.left(tab).toInt());
    return numbers;
}

TEST(StringNumbers, EveryNumberAskedForIsInTheEnglishTable) {
    const QSet<int> known = EnglishNumbers();
    // Matches only calls with a literal decimal argument, such as LoadStr( 14004 ); calls with a
    // computed number are not checked.
    const QRegularExpression call(QStringLiteral("LoadStr\\(\\s*(\\d+)\\s*\\)"));
    int calls = 0;
    QDirIterator it(QStringLiteral(OV_SOURCE_DIR "/configuration_suite"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile source(it.next());
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(source.readAll());
        for (auto match = call.globalMatch(text); match.hasNext();) {
            const int number = match.next().captured(1).toInt();
            ++calls;
            EXPECT_TRUE(known.contains(number)) << number << " in " << source.fileName().toStdString();
        }
    }
    // Stops a scan that finds no source files from passing with nothing checked.
    EXPECT_GT(calls, 0);
}

TEST(StringNumbers, TextsAreCopiedAsTheyStand) {
    // Expected texts equal the table's entries character for character, spelling included.
    EXPECT_EQ(LoadStr(14185), QStringLiteral("The producd will be lock."));
    EXPECT_EQ(LoadStr(14004), QStringLiteral("Error encountered while configuring primary addess."));
    // Two numbers share one text.
    EXPECT_EQ(LoadStr(12017), LoadStr(12016));
    EXPECT_EQ(LoadStr(101), QStringLiteral("Ovis Configuration Suite"));
}

}  // namespace

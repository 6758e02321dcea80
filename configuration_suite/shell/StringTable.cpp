/*
 * Keeps two tables of numbered texts read from the application's resources. The English table is
 * read once, on first use; the chosen language's table is replaced under a mutex by
 * SetStringLanguage. LoadStr looks in the chosen table first, then in English.
 */
#include "configuration_suite/shell/StringTable.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>

#include "configuration_suite/shell/AdvLog.h"

namespace {

using TStringMap = QHash<int, QString>;

// A line holds the number, a tab and the text; "\n" in a text stands for a line feed.
TStringMap ReadTable(const QString& languageCode) {
    TStringMap table;
    QFile file(QStringLiteral(":/strings/%1.txt").arg(languageCode));
    // A missing table gives an empty map, which SetStringLanguage treats as an unknown language.
    if (!file.open(QIODevice::ReadOnly)) return table;
    const QString content = QString::fromUtf8(file.readAll());
    for (const QString& line : content.split(QLatin1Char('\n'))) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // Skips lines without a tab or with nothing before it; a repeated number keeps its last
        // text.
        if (tab <= 0) continue;
        bool ok = false;
        const int number = line.left(tab).toInt(&ok);
        if (!ok) continue;
        QString text = line.mid(tab + 1);
        // Drops the carriage return of files with CRLF line ends.
        if (text.endsWith(QLatin1Char('\r'))) text.chop(1);
        table.insert(number, text.replace(QStringLiteral("\\n"), QStringLiteral("\n")));
    }
    return table;
}

struct TStringTables {
    QMutex mutex;
    QString language = QStringLiteral("en");
    TStringMap english = ReadTable(QStringLiteral("en"));
    TStringMap chosen;
};

TStringTables& Tables() {
    static TStringTables tables;
    return tables;
}

}  // namespace

void SetStringLanguage(const QString& languageCode) {
    // The file is read before the lock is taken, so lookups are not held up by the read.
    TStringMap table = ReadTable(languageCode);
    TStringTables& tables = Tables();
    QMutexLocker lock(&tables.mutex);
    if (table.isEmpty()) {
        tables.language = QStringLiteral("en");
        tables.chosen.clear();
        return;
    }
    tables.language = languageCode;
    tables.chosen = std::move(table);
}

void SetStartLanguage(const QString& storedCode) {
    // The system locale's name, e.g. "fr_FR", gives "fr".
    SetStringLanguage(storedCode.isEmpty() ? QLocale::system().name().left(2) : storedCode.toLower());
}

QString StringLanguage() {
    TStringTables& tables = Tables();
    QMutexLocker lock(&tables.mutex);
    return tables.language;
}

QString LoadStr(int number) {
    TStringTables& tables = Tables();
    {
        QMutexLocker lock(&tables.mutex);
        if (auto it = tables.chosen.constFind(number); it != tables.chosen.constEnd()) return *it;
        if (auto it = tables.english.constFind(number); it != tables.english.constEnd()) return *it;
    }
    // Logged after the lock is released; e.g. a number 1234 missing from both tables returns
    // "#1234".
    Log(AdvLog, LogCategory::Warnings, "LoadStr: no string " + std::to_string(number));
    return QStringLiteral("#%1").arg(number);
}

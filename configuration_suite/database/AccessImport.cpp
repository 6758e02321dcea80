// The one-time import of the older Access database into a new database.
#include <QString>
#include <filesystem>
#include <fstream>

#include "configuration_suite/database/AccessDatabase.h"
#include "configuration_suite/database/DatabaseTools.h"
#include "configuration_suite/database/OVISDatabase.h"
#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationMessages.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/SuiteHelpers.h"

namespace {

void LogFunctions(const std::string& text) { Log(AdvLog, LogCategory::Functions, text); }

// A field as the load statement reads it: enclosed in double quotes with the
// server's escapes, NULL as \N.
std::string TransferField(const TAccessField& field) {
    // Example: the text He said "hi" becomes "He said \"hi\"", and a NULL field becomes an
    // unquoted \N. A date-time is quoted after DateTimeToSQL converts it.
    if (field.IsNull) return "\\N";
    if (field.Type == TAccessFieldType::DateTime) return '"' + TDatabaseTools::DateTimeToSQL(field.DateTime) + '"';
    std::string text = "\"";
    for (const char c : field.Text) {
        switch (c) {
            case '\\': text += "\\\\"; break;
            case '"': text += "\\\""; break;
            case '\r': text += "\\r"; break;
            case '\n': text += "\\n"; break;
            default: text += c; break;
        }
    }
    return text + '"';
}

}  // namespace

bool TOVISDatabase::ImportAccess() {
    LogFunctions("TOVISDatabase::ImportAccess()");
    // Cleared first, so Imported is true only after a commit.
    Imported = false;
    const std::string oldFile = GetProgramFolder().toStdString() + "ovis.mdb";
    // With no old file there is nothing to import, and the call succeeds.
    if (!std::filesystem::exists(oldFile)) {
        LogFunctions("TOVISDatabase::ImportAccess() returns true, nothing to do");
        return true;
    }

    TDatabaseModule module;
    // The file name is HTML-escaped before it goes into the message texts.
    const QString fileText = QString::fromStdString(oldFile).toHtmlEscaped();
    if (!module.OVISConnection.Open(oldFile)) {
        for (const std::string& error : module.OVISConnection.Errors) LogFunctions(error);
        Variables->ErrorMessage(LoadStr(1155).arg(fileText));
        return false;
    }

    // Parents before children, as the foreign keys require; one transaction,
    // so the rows arrive all together or not at all.
    std::vector<std::string> notImported;
    int count = 0;
    // A table that fails does not stop the others; it is added to notImported and the loop goes
    // on.
    if (!ExecuteQueryMySQL(MySQL, "START TRANSACTION", count)) return false;
    for (TAccessTable* table : {&module.KnownProductsTable, &module.IUConfigsTable, &module.IUConfigsReadTable,
                                &module.IUConfigsWriteTable})
        ImportAccessTable(*table, notImported);
    // UserConfigs is imported only when the old file has that table, so a file without it adds no
    // line to notImported.
    for (const std::string& name : module.OVISConnection.GetTableNames())
        if (name == "UserConfigs") ImportAccessTable(module.UserConfigsTable, notImported);
    module.OVISConnection.Close();
    if (!ExecuteQueryMySQL(MySQL, "COMMIT", count)) return false;
    Imported = true;

    // Tables that were skipped and tables that were only partly loaded are reported in one message
    // after the commit, one line each.
    if (!notImported.empty()) {
        QString lines;
        for (const std::string& line : notImported) lines += QStringLiteral("\n") + QString::fromStdString(line).toHtmlEscaped();
        Variables->ErrorMessage(LoadStr(1156).arg(fileText) + lines);
    }
    return true;
}

bool TOVISDatabase::ImportAccessTable(TAccessTable& table, std::vector<std::string>& notImported) {
    LogFunctions("TOVISDatabase::ImportAccessTable()");
    const auto fail = [&](const std::string& reason) {
        notImported.push_back(table.TableName + ": not imported (" + reason + ")");
        LogFunctions("TOVISDatabase::ImportAccessTable() returns false");
        return false;
    };
    if (!table.Open()) return fail(table.Error);

    // Every table goes through the same transfer file. The file is truncated first and removed
    // after the load, whether the load ran or not.
    const std::string transferFile = DataFolder + "ovis/data.txt";
    std::ofstream file(transferFile, std::ios::binary | std::ios::trunc);
    if (!file) return fail("cannot create " + transferFile);
    int records = 0;
    TAccessRecord record;
    // At most RecordCount records are written; Next stops earlier if the reader runs out.
    while (records < table.RecordCount() && table.Next(record)) {
        // Fields go out comma-separated in column order. With no column list in the load
        // statement, they fill the target table's columns in that order.
        for (size_t i = 0; i < record.size(); ++i) file << (i > 0 ? "," : "") << TransferField(record[i]);
        file << '\n';
        ++records;
    }
    const int recordCount = table.RecordCount();
    file.close();
    table.Close();
    // The stream's state after close shows whether any write or the close itself failed.
    if (!file) return fail("cannot write " + transferFile);

    // IGNORE: a row whose reference is missing is skipped instead of failing
    // the whole statement.
    int loaded = 0;
    // Without LOCAL, the server resolves the bare name data.txt itself, relative to the default
    // database's directory, so the path written above must lead there.
    const bool ran = ExecuteQueryMySQL(MySQL, "LOAD DATA INFILE 'data.txt' IGNORE INTO TABLE " + table.TableName +
                                                  " FIELDS TERMINATED BY ',' ENCLOSED BY '\"'",
                                       loaded);
    std::error_code ignored;
    std::filesystem::remove(transferFile, ignored);
    if (!ran) return fail(TDatabaseTools::GetLastMySQLError(MySQL));
    // Example: RecordCount 120 with 117 rows loaded adds "IUConfigs: 3 of 120 rows not imported".
    if (loaded < recordCount)
        notImported.push_back(table.TableName + ": " + std::to_string(recordCount - loaded) + " of " +
                              std::to_string(recordCount) + " rows not imported");
    LogFunctions("TOVISDatabase::ImportAccessTable() returns true");
    return true;
}

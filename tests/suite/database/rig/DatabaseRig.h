#pragma once
// Test and benchmark helpers around the embedded database: a message
// recorder, plain statements, older schemas and a database prepared by a
// child process (the server starts only once per process).
#include <mysql.h>

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "configuration_suite/database/OVISDatabase.h"
#include "configuration_suite/shell/ApplicationMessages.h"

struct TRecordedMessage {
    std::string Kind;  // "error", "info" or "database"
    QString Text;
    bool operator==(const TRecordedMessage&) const = default;
};

class TMessageRecorder : public TApplicationMessages {
public:
    void ErrorMessage(const QString& message, int helpContext = 0) override;
    void InfoMessage(const QString& message, int helpContext = 0) override;
    void DatabaseErrorMessage(const QString& message) override;
    std::vector<TRecordedMessage> Messages;
};

using TRows = std::vector<std::vector<std::string>>;

// Runs a statement; false and the error on stderr when it fails.
bool Exec(MYSQL* mysql, const std::string& sql);
// All rows of a SELECT (NULL as "NULL").
TRows Rows(MYSQL* mysql, const std::string& sql);
// Column name and type of each column of a table, in order.
TRows Columns(MYSQL* mysql, const std::string& table);

// The columns (name, type as DESCRIBE shows it) of a table at version 10.
TRows ExpectedColumns(const std::string& table);
// The versions that brought the later columns of the configuration tables
// ("FDiv" -> 5), and the value an upgrade gives them ("NULL" for none).
struct TLaterColumn {
    const char* Suffix;
    int Version;  // the first schema version that holds the column
    const char* Default;
};
const std::vector<TLaterColumn>& LaterColumns();

// Makes the current database hold the tables of schema `version` (3 to 10),
// built from the creation scripts without the columns that later versions
// brought. withSanitary false leaves out the columns of version 6.
bool BuildSchema(MYSQL* mysql, int version, bool withSanitary = true);
// Drops every table of the current database.
bool DropTables(MYSQL* mysql);

// The suite's database started once for this process in its own program
// folder; null when the start failed or the server was used already.
TOVISDatabase* SharedDatabase();
void EndSharedDatabase();
// True the first time: the caller may start the server of this process.
bool ClaimServerStart();

// Runs `prepare` with a started database in a child process on this
// process's program folder and ends that server; true when it returned true.
bool PrepareInChildProcess(const std::function<bool(TOVISDatabase&)>& prepare);

#pragma once
// The suite's one way into its database: the embedded server, the connection,
// the schema check at start-up and the row objects the suite writes through.
#include <mysql.h>

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "mbus/FormatSettings.h"

class TAccessTable;
class TApplicationMessages;
class TKnownProductsTable;
class TIUConfigsTable;
class TIUConfigsReadTable;
class TIUConfigsWriteTable;
class TUserConfigsTable;

class TOVISDatabase {
public:
    // Variables shows the messages of the start-up; not owned.
    explicit TOVISDatabase(TApplicationMessages* variables);
    ~TOVISDatabase();
    TOVISDatabase(const TOVISDatabase&) = delete;
    TOVISDatabase& operator=(const TOVISDatabase&) = delete;

    // Starts the server, connects, creates or upgrades the database "ovis";
    // true when the suite may use it. The server starts once per process.
    // A new data folder is built by a child process in "data.new" beside
    // "data/" and becomes "data/" by one rename once that server has ended,
    // so a kill at any moment leaves either no database or one that opens.
    // False: ConnectFailure says why, naming the folder, when the cause is known.
    bool ConnectMySQL();
    // Closes the connection and ends the server; a second call does nothing.
    bool DisconnectMySQL();
    bool CreateTables();
    bool FindProductInKnownProducts(const std::string& manufacturerNumber);
    // Records a connected product (insert or update).
    bool KnownProductsEntry(const std::string& manufacturerNumber, uint8_t metrologicalVersion,
                            uint8_t applicativeVersion, const std::string& customerNumber,
                            uint8_t generation, uint8_t productType, uint8_t testVersion,
                            uint8_t productState, TDateTime lastConnection);
    // Copies the rows of the older Access database "ovis.mdb" of the program
    // folder into the new tables in one transaction; what was not imported
    // is told to the user. The caller renames the file "ovis.mdb.imported"
    // once the rows are safe (Imported). False when the file could not be
    // opened (it keeps its name).
    bool ImportAccess();
    // Loads one table of the old file into the table of the same name; true
    // when the load statement ran. Adds a line to notImported for every table
    // or row that did not arrive.
    bool ImportAccessTable(TAccessTable& table, std::vector<std::string>& notImported);

    // Runs one statement. fetch: the whole result into result (freed by the
    // caller, null when the statement has none) and its row count into count;
    // otherwise count is the number of rows matched by the statement.
    static bool ExecuteQueryMySQL(MYSQL* mysql, const std::string& query, int& count,
                                  MYSQL_RES*& result, bool fetch);
    // The same without a result set.
    static bool ExecuteQueryMySQL(MYSQL* mysql, const std::string& query, int& count);

    TApplicationMessages* Variables;
    // Why the last ConnectMySQL returned false; empty when it did not.
    QString ConnectFailure;
    // The last ImportAccess loaded the old file: it is to be renamed.
    bool Imported = false;
    MYSQL* MySQL = nullptr;
    TKnownProductsTable* KnownProducts;
    TIUConfigsTable* IUConfigs;
    TIUConfigsReadTable* IUConfigsRead;
    TIUConfigsWriteTable* IUConfigsWrite;
    TUserConfigsTable* UserConfigs;

private:
    // The folder the server of this process runs on, with its trailing '/'.
    std::string DataFolder;
    // Starts the server on the data folder and opens the connection.
    bool StartServer(const std::string& programFolder, const std::string& dataFolder);
    // Creates "ovis", its tables and imports the old file.
    bool BuildDatabase();
    // Builds "data.new" in a child process and renames it "data/".
    bool BuildDataFolder(const std::string& programFolder);
};

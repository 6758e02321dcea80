#include "configuration_suite/database/OVISDatabase.h"

#include <exception>
#include <filesystem>

#include "configuration_suite/database/DatabaseTools.h"
#include "configuration_suite/database/DatabaseUpgrade.h"
#include "configuration_suite/database/IUConfigsTable.h"
#include "configuration_suite/database/KnownProductsTable.h"
#include "configuration_suite/database/ProductConfigTables.h"
#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationMessages.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "mbus/ConversionTools.h"
#include "platform/Clock.h"

namespace {

constexpr int kSchemaVersion = 10;

// The embedded server starts at most once per process: starting it again
// after its end crashes the library.
enum class TServerState { NotStarted, Running, Ended };
TServerState ServerState = TServerState::NotStarted;

void LogFunctions(const std::string& text) { Log(AdvLog, LogCategory::Functions, text); }
void LogProcessing(const std::string& text) { Log(AdvLog, LogCategory::Processing, text); }

}  // namespace

TOVISDatabase::TOVISDatabase(TApplicationMessages* variables)
    : Variables(variables),
      KnownProducts(new TKnownProductsTable),
      IUConfigs(new TIUConfigsTable),
      IUConfigsRead(new TIUConfigsReadTable),
      IUConfigsWrite(new TIUConfigsWriteTable),
      UserConfigs(new TUserConfigsTable) {}

TOVISDatabase::~TOVISDatabase() {
    LogFunctions("TOVISDatabase destructor");
    delete KnownProducts;
    delete IUConfigs;
    delete IUConfigsRead;
    delete IUConfigsWrite;
    delete UserConfigs;
}

bool TOVISDatabase::ConnectMySQL() {
    LogFunctions("TOVISDatabase::ConnectMySQL()");
    const std::string programFolder = GetProgramFolder().toStdString();
    const std::string dataFolder = programFolder + "data/";

    if (ServerState != TServerState::NotStarted) {
        LogFunctions("TOVISDatabase::ConnectMySQL() returns false, the server was already started in this process");
        return false;
    }
    if (!std::filesystem::is_directory(dataFolder)) {
        LogProcessing("Creation of data directory");
        std::error_code error;
        if (!std::filesystem::create_directory(dataFolder, error)) {
            LogProcessing("Creation of data directory failed");
            return false;
        }
    }

    // "--no-defaults" keeps the machine's server configuration files out; the
    // character set lets every text of the suite round-trip.
    std::string basedir = "--basedir=" + programFolder;
    std::string datadir = "--datadir=" + dataFolder;
    char* arguments[] = {const_cast<char*>("this_program"), const_cast<char*>("--no-defaults"),
                         const_cast<char*>("--key_buffer_size=32M"), basedir.data(), datadir.data(),
                         const_cast<char*>("--local-infile=1"),
                         const_cast<char*>("--character-set-server=utf8mb4"),
                         const_cast<char*>("--collation-server=utf8mb4_unicode_ci")};
    char* groups[] = {const_cast<char*>("embedded"), nullptr};
    LogProcessing("Init of DLL");
    if (mysql_server_init(static_cast<int>(std::size(arguments)), arguments, groups) != 0) {
        LogFunctions("TOVISDatabase::ConnectMySQL() returns false, mysql_server_init failed");
        return false;
    }
    ServerState = TServerState::Running;

    LogProcessing("MYSQL structure init");
    MySQL = mysql_init(nullptr);
    if (MySQL == nullptr) {
        LogFunctions("TOVISDatabase::ConnectMySQL() returns false, mysql_init failed");
        return false;
    }
    LogProcessing("connection to database");
    // CLIENT_FOUND_ROWS: an UPDATE counts the rows it matched, so writing the
    // stored values again succeeds.
    if (mysql_real_connect(MySQL, nullptr, nullptr, nullptr, nullptr, 0, nullptr, CLIENT_FOUND_ROWS) == nullptr) {
        LogFunctions("TOVISDatabase::ConnectMySQL() returns false, mysql_real_connect failed");
        LogFunctions(mysql_error(MySQL));
        return false;
    }
    // The server's default mode is strict; the suite relies on the lenient one.
    int count = 0;
    if (mysql_set_character_set(MySQL, "utf8mb4") != 0 ||
        !ExecuteQueryMySQL(MySQL, "SET SESSION sql_mode='NO_ENGINE_SUBSTITUTION'", count)) {
        LogFunctions("TOVISDatabase::ConnectMySQL() returns false, session settings failed");
        LogFunctions(mysql_error(MySQL));
        return false;
    }

    // A fresh data folder has no system tables; the server asks for these two
    // at every start.
    if (!ExecuteQueryMySQL(MySQL, "CREATE DATABASE IF NOT EXISTS mysql", count) ||
        !ExecuteQueryMySQL(MySQL, "CREATE TABLE IF NOT EXISTS mysql.plugin (name VARCHAR(64) NOT NULL DEFAULT '', "
                                  "dl VARCHAR(128) NOT NULL DEFAULT '', PRIMARY KEY (name)) ENGINE=Aria",
                           count) ||
        !ExecuteQueryMySQL(MySQL, "CREATE TABLE IF NOT EXISTS mysql.func (name CHAR(64) BINARY NOT NULL DEFAULT '', "
                                  "ret TINYINT(1) NOT NULL DEFAULT '0', dl CHAR(128) NOT NULL DEFAULT '', "
                                  "type ENUM('function','aggregate') NOT NULL, PRIMARY KEY (name)) ENGINE=Aria",
                           count))
        LogProcessing("System tables not created");

    if (mysql_select_db(MySQL, "ovis") == 0) {
        const int version = TDatabaseTools::GetDatabaseVersionMySQL(MySQL);
        if (version < kSchemaVersion) {
            Variables->InfoMessage(LoadStr(1106) + QLatin1Char('\n') + LoadStr(1107));
            if (TDatabaseUpgrade::UpgradeDatabase(MySQL, version, kSchemaVersion))
                Variables->InfoMessage(LoadStr(1109));
            else
                Variables->ErrorMessage(LoadStr(1110));
        }
        return true;
    }

    LogProcessing("Database does not exist");
    LogProcessing(mysql_error(MySQL));
    platform::sleepMs(100);
    if (mysql_query(MySQL, "CREATE DATABASE ovis") != 0) {
        LogFunctions("TOVISDatabase::ConnectMySQL() returns false, database creation failed");
        LogFunctions(mysql_error(MySQL));
        return false;
    }
    if (mysql_select_db(MySQL, "ovis") != 0) {
        LogFunctions("Unable to select database after create database statement, ConnectMysql() returns false");
        LogFunctions(mysql_error(MySQL));
        return false;
    }
    if (!CreateTables()) {
        // A half-built database would pass for an old one at the next start.
        if (mysql_query(MySQL, "DROP DATABASE ovis") != 0) LogFunctions(mysql_error(MySQL));
        DisconnectMySQL();
        LogFunctions("CreateTables has returned false, ConnectMysql() returns false");
        return false;
    }
    ImportAccess();
    return true;
}

bool TOVISDatabase::DisconnectMySQL() {
    if (MySQL != nullptr) {
        mysql_close(MySQL);
        MySQL = nullptr;
    }
    if (ServerState == TServerState::Running) {
        mysql_server_end();
        ServerState = TServerState::Ended;
    }
    return true;
}

bool TOVISDatabase::CreateTables() {
    LogFunctions("TOVISDatabase::CreateTables");
    static const char* const scripts[][2] = {
        {"SCRIPT_KNOWNPRODUCTS", "KnownProducts"}, {"SCRIPT_IUCONFIGS", "IUConfigs"},
        {"SCRIPT_IUCONFIGSREAD", "IUConfigsRead"}, {"SCRIPT_IUCONFIGSWRITE", "IUConfigsWrite"},
        {"SCRIPT_SYSTEM", "System"},               {"SCRIPT_USERCONFIG", "UserConfigs"}};
    for (const auto& script : scripts) {
        if (!TDatabaseTools::ExecuteScript(MySQL, script[0])) {
            LogFunctions(std::string("[ERROR] TOVISDatabase::CreateTables, error for ") + script[1] +
                         " table creation");
            return false;
        }
    }
    return TDatabaseTools::CreateDatabaseVersionMySQL(MySQL, kSchemaVersion);
}

bool TOVISDatabase::FindProductInKnownProducts(const std::string& manufacturerNumber) {
    LogFunctions("TOVISDatabase::FindProductInKnownProducts, ManufacturerNumber=" + manufacturerNumber);
    KnownProducts->SetManufacturerNumber(manufacturerNumber);
    return KnownProducts->FindPrimary(MySQL);
}

bool TOVISDatabase::KnownProductsEntry(const std::string& manufacturerNumber, uint8_t metrologicalVersion,
                                       uint8_t applicativeVersion, const std::string& customerNumber,
                                       uint8_t generation, uint8_t productType, uint8_t testVersion,
                                       uint8_t productState, TDateTime lastConnection) {
    LogFunctions("TOVISDatabase::KnownProductsEntry");
    const std::string number = PadLeft(manufacturerNumber, "0", 8);
    const bool found = FindProductInKnownProducts(number);
    KnownProducts->SetManufacturerNumber(number);
    KnownProducts->MetrologicalVersion = metrologicalVersion;
    KnownProducts->ApplicativeVersion = applicativeVersion;
    KnownProducts->SetCustomerNumber(customerNumber);
    KnownProducts->Generation = generation;
    KnownProducts->ProductType = productType;
    KnownProducts->TestVersion = testVersion;
    KnownProducts->ProductState = productState;
    KnownProducts->LastConnection = lastConnection;
    const bool result = found ? KnownProducts->Update(MySQL) : KnownProducts->Insert(MySQL);
    LogFunctions(std::string("TOVISDatabase::KnownProductsEntry returns ") + (result ? "true" : "false"));
    return result;
}

bool TOVISDatabase::ExecuteQueryMySQL(MYSQL* mysql, const std::string& query, int& count,
                                      MYSQL_RES*& result, bool fetch) {
    LogFunctions("ExecuteQueryMySQL, Query=" + query);
    if (mysql == nullptr || mysql_real_query(mysql, query.data(), query.size()) != 0) {
        LogFunctions("ExecuteQueryMySQL returns false, mysql_query failed");
        LogFunctions(mysql != nullptr ? mysql_error(mysql) : "no connection");
        return false;
    }
    try {
        if (fetch) {
            LogProcessing("Fetching result dataset");
            result = mysql_store_result(mysql);
            count = result != nullptr ? static_cast<int>(mysql_num_rows(result)) : 0;
        } else {
            // A statement that returns rows anyway must not leave them pending.
            if (MYSQL_RES* unwanted = mysql_store_result(mysql); unwanted != nullptr) mysql_free_result(unwanted);
            const my_ulonglong affected = mysql_affected_rows(mysql);
            count = affected == static_cast<my_ulonglong>(-1) ? 0 : static_cast<int>(affected);
        }
        LogProcessing("AffectedRecordsCount = " + std::to_string(count));
        LogFunctions("ExecuteQueryMySQL returns true");
        return true;
    } catch (const std::exception& e) {
        LogFunctions("[EXCEPTION] TOVISDatabase::ExecuteQueryMySQL");
        LogFunctions(e.what());
        return false;
    }
}

bool TOVISDatabase::ExecuteQueryMySQL(MYSQL* mysql, const std::string& query, int& count) {
    MYSQL_RES* unused = nullptr;
    return ExecuteQueryMySQL(mysql, query, count, unused, false);
}

#include "configuration_suite/database/OVISDatabase.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <mysqld_error.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <utility>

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
// The script of each table, and its name.
constexpr const char* kTableScripts[][2] = {
    {"SCRIPT_KNOWNPRODUCTS", "KnownProducts"}, {"SCRIPT_IUCONFIGS", "IUConfigs"},
    {"SCRIPT_IUCONFIGSREAD", "IUConfigsRead"}, {"SCRIPT_IUCONFIGSWRITE", "IUConfigsWrite"},
    {"SCRIPT_SYSTEM", "System"},               {"SCRIPT_USERCONFIG", "UserConfigs"}};
// What a new data folder needs on its disk: the system tablespace, the redo
// log and the tables, with room to spare.
constexpr unsigned long long kNeededSpace = 32ull << 20;
// Exit codes of the child process that builds a data folder.
constexpr int kBuilt = 0;
constexpr int kBuiltWithImport = 2;

// The embedded server starts at most once per process: starting it again
// after its end crashes the library.
enum class TServerState { NotStarted, Running, Ended };
TServerState ServerState = TServerState::NotStarted;
// The lock on the program folder's "data.lock", held while this process
// uses the data folder; -1 when not held.
int LockFile = -1;

void LogFunctions(const std::string& text) { Log(AdvLog, LogCategory::Functions, text); }
void LogProcessing(const std::string& text) { Log(AdvLog, LogCategory::Processing, text); }

QString FolderText(const std::string& folder) { return QString::fromStdString(folder).toHtmlEscaped(); }

// The cause the file system gives for a folder the server cannot use (it is
// read-only or its disk is full); empty when it gives none.
QString FolderProblem(const std::string& folder, const std::string& named) {
    if (access(folder.c_str(), W_OK) != 0 && (errno == EROFS || errno == EACCES || errno == EPERM))
        return LoadStr(1151).arg(FolderText(named));
    struct statvfs disk {};
    if (statvfs(folder.c_str(), &disk) == 0 &&
        static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize < kNeededSpace)
        return LoadStr(1152).arg(FolderText(named));
    return {};
}

void ReleaseLock() {
    if (LockFile < 0) return;
    close(LockFile);
    LockFile = -1;
}

// Takes the program folder's lock at once or tells why not: another copy of
// the suite holds it, or the folder cannot be written.
bool LockProgramFolder(const std::string& programFolder, const std::string& dataFolder, QString& failure) {
    const std::string lockName = programFolder + "data.lock";
    const int file = open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0) {
        LogFunctions("TOVISDatabase::ConnectMySQL() returns false, cannot open " + lockName + ": " + strerror(errno));
        failure = FolderProblem(programFolder, dataFolder);
        return false;
    }
    if (flock(file, LOCK_EX | LOCK_NB) != 0) {
        LogFunctions("TOVISDatabase::ConnectMySQL() returns false, " + lockName + " is locked by another process");
        close(file);
        failure = LoadStr(1150).arg(FolderText(dataFolder));
        return false;
    }
    LockFile = file;
    return true;
}

// The messages of the child process that builds a data folder, sent to the
// parent through a pipe: a kind letter, the text and a zero byte each.
class TMessagePipe : public TApplicationMessages {
public:
    explicit TMessagePipe(int file) : File(file) {}
    void ErrorMessage(const QString& message, int) override { Send('E', message); }
    void InfoMessage(const QString& message, int) override { Send('I', message); }
    void DatabaseErrorMessage(const QString& message) override { Send('D', message); }

    using TMessages = std::vector<std::pair<char, QString>>;

    // Reads the messages until the child closes its end.
    static TMessages Receive(int file) {
        std::string received;
        char buffer[4096];
        for (;;) {
            const ssize_t n = read(file, buffer, sizeof buffer);
            if (n > 0) received.append(buffer, static_cast<size_t>(n));
            else if (n == 0 || errno != EINTR) break;
        }
        TMessages messages;
        for (size_t start = 0; start + 1 < received.size();) {
            size_t end = received.find('\0', start);
            if (end == std::string::npos) end = received.size();
            messages.emplace_back(received[start], QString::fromUtf8(received.data() + start + 1, int(end - start - 1)));
            start = end + 1;
        }
        return messages;
    }

    static void Show(const TMessages& messages, TApplicationMessages& to) {
        for (const auto& [kind, text] : messages) {
            if (kind == 'E') to.ErrorMessage(text);
            else if (kind == 'I') to.InfoMessage(text);
            else to.DatabaseErrorMessage(text);
        }
    }

private:
    void Send(char kind, const QString& message) {
        const std::string text = kind + message.toStdString() + '\0';
        for (size_t sent = 0; sent < text.size();) {
            const ssize_t n = write(File, text.data() + sent, text.size() - sent);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }

    int File;
};

// The old file, once its rows are safe in a database that opens.
void RenameImportedFile(const std::string& programFolder) {
    const std::string oldFile = programFolder + "ovis.mdb";
    std::error_code ignored;
    std::filesystem::rename(oldFile, oldFile + ".imported", ignored);
}

// The first table of the database that the server cannot open, though it is
// there (its file cut short or spoilt); empty when each opens. Nothing is
// written.
QString DamagedTable(MYSQL* mysql) {
    for (const auto& script : kTableScripts) {
        const char* const table = script[1];
        const std::string query = std::string("SELECT 1 FROM `") + table + "` LIMIT 1";
        if (mysql_query(mysql, query.c_str()) == 0) {
            mysql_free_result(mysql_store_result(mysql));
            continue;
        }
        LogFunctions(std::string("TOVISDatabase::ConnectMySQL() ") + table + ": " + mysql_error(mysql));
        // An older database may lack a table; the upgrade sees to it.
        if (mysql_errno(mysql) != ER_NO_SUCH_TABLE) return QString::fromLatin1(table);
    }
    return {};
}

// Makes a rename in the folder durable.
void SyncFolder(const std::string& folder) {
    const int file = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (file < 0) return;
    fsync(file);
    close(file);
}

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
    ConnectFailure.clear();
    const std::string programFolder = GetProgramFolder().toStdString();
    const std::string dataFolder = programFolder + "data/";

    if (ServerState != TServerState::NotStarted) {
        LogFunctions("TOVISDatabase::ConnectMySQL() returns false, the server was already started in this process");
        return false;
    }
    if (!LockProgramFolder(programFolder, dataFolder, ConnectFailure)) return false;
    const auto fail = [this](const QString& reason) {
        ConnectFailure = reason;
        // A server that started keeps the lock until DisconnectMySQL ends it.
        if (ServerState != TServerState::Running) ReleaseLock();
        return false;
    };

    // Without the server's system tablespace the folder is new: it is built
    // apart. A folder that holds other files is not touched.
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::exists(dataFolder + "ibdata1", error)) {
        if (fs::is_directory(dataFolder, error) && !fs::is_empty(dataFolder, error)) {
            LogFunctions("TOVISDatabase::ConnectMySQL() returns false, " + dataFolder + " holds no database files");
            return fail(LoadStr(1153).arg(FolderText(dataFolder)));
        }
        fs::remove(dataFolder, error);
        if (!BuildDataFolder(programFolder)) return fail(ConnectFailure);
    }

    if (!StartServer(programFolder, dataFolder)) {
        const QString problem = FolderProblem(dataFolder, dataFolder);
        return fail(problem.isEmpty() ? LoadStr(1153).arg(FolderText(dataFolder)) : problem);
    }

    if (mysql_select_db(MySQL, "ovis") == 0) {
        const QString damaged = DamagedTable(MySQL);
        if (!damaged.isEmpty()) {
            DisconnectMySQL();
            return fail(LoadStr(1157).arg(FolderText(dataFolder), damaged.toHtmlEscaped()));
        }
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
    // A data folder without the database: an older start could not create it.
    if (!BuildDatabase()) {
        DisconnectMySQL();
        return fail(LoadStr(1154).arg(FolderText(dataFolder)));
    }
    if (Imported) RenameImportedFile(programFolder);
    return true;
}

bool TOVISDatabase::StartServer(const std::string& programFolder, const std::string& dataFolder) {
    // "--no-defaults" keeps the machine's server configuration files out; the
    // character set lets every text of the suite round-trip. A small redo log
    // and dirty pages written in the background keep a kill's recovery short.
    std::string basedir = "--basedir=" + programFolder;
    std::string datadir = "--datadir=" + dataFolder;
    char* arguments[] = {const_cast<char*>("this_program"), const_cast<char*>("--no-defaults"),
                         const_cast<char*>("--key_buffer_size=32M"), basedir.data(), datadir.data(),
                         const_cast<char*>("--local-infile=1"),
                         const_cast<char*>("--character-set-server=utf8mb4"),
                         const_cast<char*>("--collation-server=utf8mb4_unicode_ci"),
                         const_cast<char*>("--innodb-log-file-size=4M"),
                         const_cast<char*>("--innodb-max-dirty-pages-pct-lwm=0.001")};
    char* groups[] = {const_cast<char*>("embedded"), nullptr};
    LogProcessing("Init of DLL");
    if (mysql_server_init(static_cast<int>(std::size(arguments)), arguments, groups) != 0) {
        LogFunctions("TOVISDatabase::ConnectMySQL() returns false, mysql_server_init failed");
        return false;
    }
    ServerState = TServerState::Running;
    DataFolder = dataFolder;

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

    // A new data folder has no system tables; the server asks for these two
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
    return true;
}

bool TOVISDatabase::BuildDatabase() {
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
        LogFunctions("CreateTables has returned false, ConnectMysql() returns false");
        return false;
    }
    ImportAccess();
    return true;
}

bool TOVISDatabase::BuildDataFolder(const std::string& programFolder) {
    namespace fs = std::filesystem;
    const std::string dataFolder = programFolder + "data/";
    // "data.new" left by a build that was killed is started again.
    const std::string building = programFolder + "data.new";
    const auto failed = [&]() {
        std::error_code ignored;
        fs::remove_all(building, ignored);
        const QString problem = FolderProblem(programFolder, dataFolder);
        ConnectFailure = problem.isEmpty() ? LoadStr(1154).arg(FolderText(dataFolder)) : problem;
        return false;
    };
    LogProcessing("Creation of data directory");
    std::error_code error;
    fs::remove_all(building, error);
    if (!FolderProblem(programFolder, dataFolder).isEmpty() || !fs::create_directory(building, error)) {
        LogProcessing("Creation of data directory failed");
        return failed();
    }

    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return failed();
    std::fflush(nullptr);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return failed();
    }
    if (child == 0) {
        // The builder ends with the suite, keeps no copy of its lock and logs
        // nothing (the logger's buffer and lock are the parent's).
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(1);
        close(pipeEnds[0]);
        close(LockFile);
        AdvLog = nullptr;
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_IGN);
        TMessagePipe messages(pipeEnds[1]);
        TOVISDatabase builder(&messages);
        // The first start of a new folder reports the system tables it lacks.
        const int savedError = dup(STDERR_FILENO);
        const int nowhere = open("/dev/null", O_WRONLY);
        dup2(nowhere, STDERR_FILENO);
        const bool started = builder.StartServer(programFolder, building + "/");
        dup2(savedError, STDERR_FILENO);
        const bool built = started && builder.BuildDatabase();
        builder.DisconnectMySQL();
        _exit(!built ? 1 : builder.Imported ? kBuiltWithImport : kBuilt);
    }
    close(pipeEnds[1]);
    const TMessagePipe::TMessages received = TMessagePipe::Receive(pipeEnds[0]);
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const bool built = WIFEXITED(status) && (WEXITSTATUS(status) == kBuilt || WEXITSTATUS(status) == kBuiltWithImport);
    if (!built) {
        LogProcessing("Creation of data directory failed, status " + std::to_string(status));
        return failed();
    }
    if (!fs::exists(building + "/ovis", error) ||
        std::rename(building.c_str(), (programFolder + "data").c_str()) != 0) {
        LogProcessing("Creation of data directory failed");
        return failed();
    }
    SyncFolder(programFolder);
    TMessagePipe::Show(received, *Variables);
    if (WEXITSTATUS(status) == kBuiltWithImport) RenameImportedFile(programFolder);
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
    ReleaseLock();
    return true;
}

bool TOVISDatabase::CreateTables() {
    LogFunctions("TOVISDatabase::CreateTables");
    for (const auto& script : kTableScripts) {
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

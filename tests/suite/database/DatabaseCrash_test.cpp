// A suite killed or stopped at any moment of its first run leaves a database
// that opens with every row committed before; a folder in use, read-only or
// on a full disk is refused with its own reason and keeps its rows. Each test
// runs the database in child processes and opens it last in its own process
// (the server starts once per process; ctest runs each test alone).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include "configuration_suite/database/KnownProductsTable.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "tests/suite/database/rig/OwnDatabaseTest.h"

namespace {

namespace fs = std::filesystem;

std::string ProgramFolder() { return GetProgramFolder().toStdString(); }
std::string DataFolder() { return ProgramFolder() + "data/"; }
QString Named(const std::string& folder) { return QString::fromStdString(folder).toHtmlEscaped(); }

void CopyOldDatabase() {
    fs::copy_file(fs::path(OV_SOURCE_DIR) / "tests/suite/database/access/ovis-basic.mdb", ProgramFolder() + "ovis.mdb",
                  fs::copy_options::overwrite_existing);
}

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

// A child process running `body`, which reports lines through `report`.
class TChild {
public:
    explicit TChild(const std::function<void(const std::function<void(const std::string&)>&)>& body) {
        int ends[2];
        if (pipe(ends) != 0) return;
        Pid = fork();
        if (Pid == 0) {
            close(ends[0]);
            const int out = ends[1];
            body([out](const std::string& line) {
                const std::string text = line + "\n";
                if (write(out, text.data(), text.size()) < 0) _exit(3);
            });
            _exit(0);
        }
        close(ends[1]);
        In = ends[0];
    }
    ~TChild() {
        if (Pid > 0) Kill(SIGKILL);
        if (In >= 0) close(In);
    }

    // The next reported line; empty when the child ended.
    std::string Next() {
        std::string line;
        char c;
        while (read(In, &c, 1) == 1) {
            if (c == '\n') return line;
            line += c;
        }
        return {};
    }
    // Sends the signal and waits for the end; the wait status.
    int Kill(int signal) {
        kill(Pid, signal);
        return Wait();
    }
    int Wait() {
        int status = 0;
        waitpid(Pid, &status, 0);
        Pid = -1;
        return status;
    }

    pid_t Pid = -1;
    int In = -1;
};

// Starts the database in a child; "up" once connected, then the number of
// each product row committed, one by one, for as long as it runs.
void ConnectAndWrite(const std::function<void(const std::string&)>& report) {
    TMessageRecorder messages;
    TOVISDatabase database(&messages);
    if (!database.ConnectMySQL()) return;
    report("up");
    for (int i = 1;; ++i) {
        const std::string number = std::to_string(10000000 + i);
        if (!database.KnownProductsEntry(number, 1, 2, "00000001", 3, 0, 0, 3, 40000.5)) return;
        report(number);
    }
}

enum class TMoment { FolderBuilt, Importing, RightAfterStart, WritingRows };

struct TKillCase {
    const char* Name;
    TMoment Moment;
};

void PrintTo(const TKillCase& c, std::ostream* os) { *os << c.Name; }

class DatabaseFolderTest : public OwnDatabaseTest {};

class DatabaseKillTest : public DatabaseFolderTest, public testing::WithParamInterface<TKillCase> {};

TEST_P(DatabaseKillTest, SecondStartOpensWithEveryCommittedRow) {
    const TMoment moment = GetParam().Moment;
    if (moment == TMoment::Importing) CopyOldDatabase();
    std::vector<std::string> committed;
    {
        TChild suite(ConnectAndWrite);
        switch (moment) {
            case TMoment::FolderBuilt:
                while (!fs::exists(ProgramFolder() + "data.new/ibdata1") && !fs::exists(DataFolder())) Pause();
                break;
            case TMoment::Importing:
                while (!fs::exists(ProgramFolder() + "data.new/ovis/data.txt") && !fs::exists(DataFolder())) Pause();
                break;
            case TMoment::RightAfterStart: ASSERT_EQ(suite.Next(), "up"); break;
            case TMoment::WritingRows:
                ASSERT_EQ(suite.Next(), "up");
                while (committed.size() < 40) committed.push_back(suite.Next());
                break;
        }
        const int status = suite.Kill(SIGKILL);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the suite ended before the kill";
        // A row reported while the kill was on its way is committed too.
        for (std::string line = suite.Next(); !line.empty(); line = suite.Next()) committed.push_back(line);
    }

    ASSERT_TRUE(Database.ConnectMySQL()) << Database.ConnectFailure.toStdString();
    EXPECT_FALSE(fs::exists(ProgramFolder() + "data.new"));
    for (const std::string& number : committed)
        EXPECT_EQ(Rows(Database.MySQL, "SELECT COUNT(*) FROM KnownProducts WHERE KNOWNPROD_ManufacturerNumber='" +
                                           number + "'"),
                  (TRows{{"1"}}))
            << number;
    if (moment == TMoment::Importing) {
        // Imported whole, once: by the killed start or by this one.
        EXPECT_EQ(Rows(Database.MySQL, "SELECT COUNT(*) FROM KnownProducts"), (TRows{{"3"}}));
        EXPECT_EQ(Rows(Database.MySQL, "SELECT COUNT(*) FROM IUConfigsWrite"), (TRows{{"2"}}));
        EXPECT_TRUE(fs::exists(ProgramFolder() + "ovis.mdb.imported"));
        EXPECT_FALSE(fs::exists(ProgramFolder() + "ovis.mdb"));
    }
}

INSTANTIATE_TEST_SUITE_P(Moments, DatabaseKillTest,
                         testing::Values(TKillCase{"WhileTheFolderIsBuilt", TMoment::FolderBuilt},
                                         TKillCase{"DuringTheImport", TMoment::Importing},
                                         TKillCase{"RightAfterTheStart", TMoment::RightAfterStart},
                                         TKillCase{"WhileRowsAreWritten", TMoment::WritingRows}),
                         [](const testing::TestParamInfo<TKillCase>& info) { return info.param.Name; });

// The real program, stopped by a signal: it ends its server and exits 0.
struct TSignalCase {
    const char* Name;
    int Signal;
    bool WhileBuilding;
};

void PrintTo(const TSignalCase& c, std::ostream* os) { *os << c.Name; }

class SuiteSignalTest : public DatabaseFolderTest, public testing::WithParamInterface<TSignalCase> {};

// Starts the real program on this process's program folder.
void StartSuite(QProcess& suite, const QTemporaryDir& registry) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("OVIS_REGISTRY_DIR", registry.path());
    suite.setProcessEnvironment(environment);
    suite.setProcessChannelMode(QProcess::ForwardedChannels);
    suite.start(OV_SUITE_PROGRAM, {});
}

TEST_P(SuiteSignalTest, ExitsInOrderAndTheDatabaseOpens) {
    const TSignalCase& c = GetParam();
    QTemporaryDir registry;
    ASSERT_TRUE(registry.isValid());
    QProcess suite;
    StartSuite(suite, registry);
    ASSERT_TRUE(suite.waitForStarted());
    const std::string moment = c.WhileBuilding ? ProgramFolder() + "data.new/ibdata1" : DataFolder() + "ovis";
    while (!fs::exists(moment) && !fs::exists(DataFolder() + "ovis")) Pause();
    kill(pid_t(suite.processId()), c.Signal);
    ASSERT_TRUE(suite.waitForFinished(120000));
    EXPECT_EQ(suite.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(suite.exitCode(), 0);

    ASSERT_TRUE(Database.ConnectMySQL()) << Database.ConnectFailure.toStdString();
    EXPECT_EQ(Rows(Database.MySQL, "SELECT SYSTEM_Version FROM System"), (TRows{{"10"}}));
    EXPECT_TRUE(Messages.Messages.empty());
}

// True once the process has its own handler of the signal.
bool Catches(qint64 pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

// The second copy on a folder is told so at once, in a message of its
// start-up; a signal then ends it in order, and the first keeps the folder.
TEST_F(DatabaseFolderTest, SecondSuiteIsToldAndEndsOnASignal) {
    ASSERT_TRUE(Database.ConnectMySQL()) << Database.ConnectFailure.toStdString();
    QTemporaryDir registry;
    ASSERT_TRUE(registry.isValid());
    QProcess suite;
    StartSuite(suite, registry);
    ASSERT_TRUE(suite.waitForStarted());
    while (!Catches(suite.processId(), SIGTERM)) Pause();
    kill(pid_t(suite.processId()), SIGTERM);
    ASSERT_TRUE(suite.waitForFinished(120000));
    EXPECT_EQ(suite.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(suite.exitCode(), 0);
    EXPECT_TRUE(Database.KnownProductsEntry("12345678", 1, 2, "00000001", 3, 0, 0, 3, 40000.5));
}

// A second signal while the first is being served ends the program at once;
// the next start still opens.
TEST_F(DatabaseFolderTest, SecondSignalEndsTheSuiteAtOnce) {
    QTemporaryDir registry;
    ASSERT_TRUE(registry.isValid());
    QProcess suite;
    StartSuite(suite, registry);
    ASSERT_TRUE(suite.waitForStarted());
    while (!fs::exists(ProgramFolder() + "data.new/ibdata1") && !fs::exists(DataFolder() + "ovis")) Pause();
    // Two different signals: two of a kind sent at once may arrive as one.
    kill(pid_t(suite.processId()), SIGTERM);
    kill(pid_t(suite.processId()), SIGHUP);
    ASSERT_TRUE(suite.waitForFinished(120000));
    EXPECT_TRUE(suite.exitCode() == 128 + SIGTERM || suite.exitCode() == 128 + SIGHUP) << suite.exitCode();

    ASSERT_TRUE(Database.ConnectMySQL()) << Database.ConnectFailure.toStdString();
    EXPECT_EQ(Rows(Database.MySQL, "SELECT SYSTEM_Version FROM System"), (TRows{{"10"}}));
}

INSTANTIATE_TEST_SUITE_P(Signals, SuiteSignalTest,
                         testing::Values(TSignalCase{"Term", SIGTERM, false}, TSignalCase{"Int", SIGINT, false},
                                         TSignalCase{"Hup", SIGHUP, false},
                                         TSignalCase{"TermWhileBuilding", SIGTERM, true}),
                         [](const testing::TestParamInfo<TSignalCase>& info) { return info.param.Name; });

// Two suites on one program folder: the second is refused at once.
TEST_F(DatabaseFolderTest, SecondSuiteOnTheFolderIsToldItIsInUse) {
    TChild first([](const std::function<void(const std::string&)>& report) {
        TMessageRecorder messages;
        TOVISDatabase database(&messages);
        if (!database.ConnectMySQL()) return;
        report("up");
        pause();
    });
    ASSERT_EQ(first.Next(), "up");
    EXPECT_FALSE(Database.ConnectMySQL());
    EXPECT_EQ(Database.ConnectFailure, LoadStr(1150).arg(Named(DataFolder())));
    EXPECT_EQ(Database.MySQL, nullptr);
    first.Kill(SIGKILL);

    // Once the first is gone the folder opens.
    ASSERT_TRUE(Database.ConnectMySQL()) << Database.ConnectFailure.toStdString();
}

// A data folder the server refuses (the system tablespace's first page is
// zeros, as an older suite killed in its first run left it) or that holds
// other files only: told as damaged, and left byte for byte.
class DamagedFolderTest : public OwnDatabaseTest, public testing::WithParamInterface<const char*> {};

TEST_P(DamagedFolderTest, IsToldAndLeftAsItIs) {
    const std::string file = DataFolder() + GetParam();
    fs::create_directories(fs::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << std::string(12 << 20, '\0');
    EXPECT_FALSE(Database.ConnectMySQL());
    EXPECT_EQ(Database.ConnectFailure, LoadStr(1153).arg(Named(DataFolder())));
    EXPECT_EQ(fs::file_size(file), uintmax_t(12 << 20));
    EXPECT_FALSE(fs::exists(ProgramFolder() + "data.new"));
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedFolderTest, testing::Values("ibdata1", "ovis/KnownProducts.ibd"));

// A program folder on its own small file system (root only).
class TSmallDisk {
public:
    explicit TSmallDisk(const char* size) {
        if (geteuid() != 0) return;
        Folder = ProgramFolder() + "disk/";
        fs::create_directory(Folder);
        Mounted = mount("tmpfs", Folder.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
        if (Mounted) qputenv("OVIS_PROGRAM_DIR", QByteArray::fromStdString(Folder));
    }
    ~TSmallDisk() {
        if (Mounted) umount2(Folder.c_str(), MNT_DETACH);
    }
    bool ReadOnly(bool on) {
        return mount("tmpfs", Folder.c_str(), "tmpfs", MS_REMOUNT | (on ? MS_RDONLY : 0), nullptr) == 0;
    }
    // Fills the disk up to its last byte.
    void Fill() {
        std::ofstream filler(Folder + "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size())) {
        }
    }
    void Empty() { fs::remove(Folder + "filler"); }

    std::string Folder;
    bool Mounted = false;
};

bool StoreProduct(const std::string& number) {
    return PrepareInChildProcess([number](TOVISDatabase& db) {
        return db.KnownProductsEntry(number, 1, 2, "00000001", 3, 0, 0, 3, 40000.5);
    });
}

// The checksum of every file of the database's own folder.
std::map<std::string, QByteArray> DatabaseFiles() {
    std::map<std::string, QByteArray> sums;
    for (const auto& entry : fs::directory_iterator(DataFolder() + "ovis")) {
        QFile file(QString::fromStdString(entry.path().string()));
        if (!file.open(QIODevice::ReadOnly)) continue;
        sums[entry.path().filename().string()] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }
    return sums;
}

// A table file cut short on disk: the start names the folder and the table,
// and the database's files stay byte for byte as they were.
TEST_F(DatabaseFolderTest, ATruncatedTableFileIsNamedAtStartAndLeftAsItIs) {
    ASSERT_TRUE(StoreProduct("12345678"));
    fs::resize_file(DataFolder() + "ovis/KnownProducts.ibd", 1000);
    const auto before = DatabaseFiles();
    EXPECT_FALSE(Database.ConnectMySQL());
    EXPECT_EQ(Database.ConnectFailure, LoadStr(1157).arg(Named(DataFolder()), QStringLiteral("KnownProducts")));
    EXPECT_EQ(Database.MySQL, nullptr);
    EXPECT_EQ(DatabaseFiles(), before);
    EXPECT_EQ(fs::file_size(DataFolder() + "ovis/KnownProducts.ibd"), 1000u);
}

TEST_F(DatabaseFolderTest, ReadOnlyFolderIsToldAndKeepsItsRows) {
    TSmallDisk disk("64m");
    if (geteuid() == 0 && !disk.Mounted) GTEST_SKIP() << "no tmpfs can be mounted here";
    ASSERT_TRUE(StoreProduct("12345678"));
    if (disk.Mounted) {
        ASSERT_TRUE(disk.ReadOnly(true));
    } else {
        for (const std::string& path : {ProgramFolder(), ProgramFolder() + "data.lock"})
            fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
    }
    EXPECT_FALSE(Database.ConnectMySQL());
    EXPECT_EQ(Database.ConnectFailure, LoadStr(1151).arg(Named(DataFolder())));

    if (disk.Mounted) ASSERT_TRUE(disk.ReadOnly(false));
    else fs::permissions(ProgramFolder(), fs::perms::owner_write, fs::perm_options::add);
    fs::permissions(ProgramFolder() + "data.lock", fs::perms::owner_write, fs::perm_options::add);
    ASSERT_TRUE(Database.ConnectMySQL()) << Database.ConnectFailure.toStdString();
    EXPECT_EQ(Rows(Database.MySQL, "SELECT KNOWNPROD_ManufacturerNumber FROM KnownProducts"), (TRows{{"12345678"}}));
}

TEST_F(DatabaseFolderTest, FullDiskAtTheFirstStartIsToldAndLeavesNothing) {
    TSmallDisk disk("8m");
    if (!disk.Mounted) GTEST_SKIP() << "needs root and tmpfs";
    EXPECT_FALSE(Database.ConnectMySQL());
    EXPECT_EQ(Database.ConnectFailure, LoadStr(1152).arg(Named(DataFolder())));
    EXPECT_FALSE(fs::exists(DataFolder()));
    EXPECT_FALSE(fs::exists(ProgramFolder() + "data.new"));
}

TEST_F(DatabaseFolderTest, FullDiskKeepsTheRowsThatWereThere) {
    TSmallDisk disk("64m");
    if (!disk.Mounted) GTEST_SKIP() << "needs root and tmpfs";
    ASSERT_TRUE(StoreProduct("12345678"));
    disk.Fill();
    // Either it opens on what it has, or it says the disk is full.
    TChild suite([](const std::function<void(const std::string&)>& report) {
        TMessageRecorder messages;
        TOVISDatabase database(&messages);
        if (!database.ConnectMySQL()) return report(database.ConnectFailure.toStdString());
        const TRows rows = Rows(database.MySQL, "SELECT KNOWNPROD_ManufacturerNumber FROM KnownProducts");
        report(rows == TRows{{"12345678"}} ? "opened" : "rows lost");
        database.DisconnectMySQL();
    });
    const std::string answer = suite.Next();
    EXPECT_TRUE(answer == "opened" || answer == LoadStr(1152).arg(Named(DataFolder())).toStdString()) << answer;
    suite.Wait();

    disk.Empty();
    ASSERT_TRUE(Database.ConnectMySQL()) << Database.ConnectFailure.toStdString();
    EXPECT_EQ(Rows(Database.MySQL, "SELECT KNOWNPROD_ManufacturerNumber FROM KnownProducts"), (TRows{{"12345678"}}));
}

}  // namespace

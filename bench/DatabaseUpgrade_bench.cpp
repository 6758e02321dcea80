// Start-up cost of the database, with the production start options:
//   ConnectMySQL_Version10   start of the embedded server on an existing
//                            version-10 database of 10,000 products, each with
//                            a configuration entry, its read row and, for four
//                            in five, its written row (built by a child
//                            process, since a process starts the server once);
//   UpgradeDatabase_3To10/N  the upgrade of a version-3 database of N such
//                            entries to version 10, which blocks the start.
// Run the first alone or first: the process's one server is started by it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "configuration_suite/database/DatabaseUpgrade.h"
#include "tests/common/TempFolder.h"
#include "tests/suite/database/rig/DatabaseRig.h"

namespace {

TMessageRecorder Messages;
TOVISDatabase* Database = nullptr;

// N products, one configuration entry each, read rows, written rows for four in five.
bool InsertEntries(MYSQL* mysql, int entries) {
    constexpr int kBatch = 1000;
    for (int first = 1; first <= entries; first += kBatch) {
        std::string products, configs, reads, writes;
        for (int i = first; i < first + kBatch && i <= entries; ++i) {
            const std::string id = std::to_string(i);
            const std::string number = std::string(8 - id.size(), '0') + id;
            const std::string sep = i == first ? "" : ",";
            products += sep + "('" + number + "',1,2,'00000001',1,4,0,3,'2026-12-12 14:00:00')";
            configs += sep + "(" + id + ",'" + number + "',1)";
            reads += sep + "(" + id + ",'2026-12-12 14:00:00',1,2,3,0,'" + number + "',4,5,6,7,8,0,2,3,1,9)";
            if (i % 5 != 0)
                writes += std::string(writes.empty() ? "" : ",") + "(" + id +
                          ",'2026-12-12 14:00:00',1,2,3,0,'" + number + "',4,5,6,7,8,0,2,3,1,9)";
        }
        const std::string readColumns = "Config,Date,Application,Position,EnergyUnit,PrimaryAddress,SecondaryAddress,"
                                        "Baudrate1,Baudrate2,WM1PulseWeight,WM2PulseWeight,PeakIntegTime,KT20Emulation,"
                                        "EnergyDecimals,VolumeDecimals,Bonus,HydraulicNumber";
        auto prefixed = [&readColumns](const std::string& prefix) {
            std::string list = prefix;
            for (char c : readColumns) list += c == ',' ? "," + prefix : std::string(1, c);
            return list;
        };
        if (!Exec(mysql, "INSERT INTO KnownProducts VALUES" + products) ||
            !Exec(mysql, "INSERT INTO IUConfigs VALUES" + configs) ||
            !Exec(mysql, "INSERT INTO IUConfigsRead(" + prefixed("CONFIGREAD_") + ") VALUES" + reads) ||
            (!writes.empty() && !Exec(mysql, "INSERT INTO IUConfigsWrite(" + prefixed("CONFIGWRITE_") + ") VALUES" + writes)))
            return false;
    }
    return true;
}

void ConnectMySQL_Version10(benchmark::State& state) {
    if (Database != nullptr || !PrepareInChildProcess([](TOVISDatabase& db) { return InsertEntries(db.MySQL, 10000); })) {
        state.SkipWithError("no fresh version-10 database for this process");
        return;
    }
    for (auto _ : state) {
        Database = new TOVISDatabase(&Messages);
        if (!Database->ConnectMySQL() || !Messages.Messages.empty()) state.SkipWithError("ConnectMySQL failed");
    }
}
BENCHMARK(ConnectMySQL_Version10)->Iterations(1)->Unit(benchmark::kMillisecond);

void UpgradeDatabase_3To10(benchmark::State& state) {
    if (Database == nullptr) {
        Database = new TOVISDatabase(&Messages);
        Database->ConnectMySQL();
    }
    MYSQL* mysql = Database->MySQL;
    for (auto _ : state) {
        state.PauseTiming();
        const bool built = mysql != nullptr && BuildSchema(mysql, 3) && InsertEntries(mysql, static_cast<int>(state.range(0)));
        state.ResumeTiming();
        if (!built || !TDatabaseUpgrade::UpgradeDatabase(mysql, 3, 10)) state.SkipWithError("upgrade failed");
    }
}
BENCHMARK(UpgradeDatabase_3To10)->Arg(10000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    ovtest::TempFolder program("ovis-bench-program-");
    ovtest::TempFolder registry("ovis-bench-registry-");
    setenv("OVIS_PROGRAM_DIR", program.str().c_str(), 1);
    setenv("OVIS_REGISTRY_DIR", registry.str().c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (Database != nullptr) Database->DisconnectMySQL();
    delete Database;
    return 0;
}

#pragma once
// Brings an older schema to the current version, one step per version. Every
// column is added only when it is missing, and given its default only when it
// was just added, so a step cut short completes at the next start.
#include <mysql.h>

#include <string>

class TDatabaseUpgrade {
public:
    static bool UpgradeDatabase(MYSQL* mysql, int fromVersion, int toVersion);
    static bool UpgradeOneVersion(MYSQL* mysql, int version);
    static bool UpgradeVersion3(MYSQL* mysql);
    static bool UpgradeVersion4(MYSQL* mysql);
    static bool UpgradeVersion5(MYSQL* mysql);
    static bool UpgradeVersion6(MYSQL* mysql);
    static bool UpgradeVersion7(MYSQL* mysql);
    static bool UpgradeVersion8(MYSQL* mysql);
    static bool UpgradeVersion9(MYSQL* mysql);
    // Adds the column to IUConfigsRead, IUConfigsWrite and UserConfigs, each
    // followed by the UPDATE to the default; an empty default adds no UPDATE.
    static bool AddColumn(MYSQL* mysql, const std::string& suffix, const std::string& type,
                          const std::string& defaultValue);
    static bool ColumnExists(MYSQL* mysql, const std::string& table, const std::string& column);
};

#pragma once
// A row of IUConfigs: one configuration entry of a product.
#include "configuration_suite/database/OVISTable.h"

class TIUConfigsTable : public TOVISTable {
public:
    // Stores the new ConfigID.
    bool Insert(MYSQL* mysql) override;
    // Runs nothing: false.
    bool FindPrimary(MYSQL* mysql) override;
    bool Update(MYSQL* mysql) override;
    bool Delete(MYSQL* mysql) override;

    std::string ManufacturerNumber;
    int ConfigID = 0;
    int Status = 0;
};

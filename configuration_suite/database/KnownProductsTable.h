#pragma once
// A row of KnownProducts: one product the suite has connected to.
#include "configuration_suite/database/OVISTable.h"
#include "mbus/FormatSettings.h"

class TKnownProductsTable : public TOVISTable {
public:
    bool Insert(MYSQL* mysql) override;
    // Loads the row of ManufacturerNumber into the members.
    bool FindPrimary(MYSQL* mysql) override;
    bool Update(MYSQL* mysql) override;
    bool Delete(MYSQL* mysql) override;

    // Padded with '0' or cut to exactly 8 characters.
    void SetManufacturerNumber(const std::string& number);
    void SetCustomerNumber(const std::string& number);

    std::string ManufacturerNumber;
    std::string CustomerNumber;
    int MetrologicalVersion = 0;
    int ApplicativeVersion = 0;
    int Generation = 0;
    int ProductType = 0;
    int TestVersion = 0;
    int ProductState = 0;
    TDateTime LastConnection = 0;

private:
    std::string KeyCondition(MYSQL* mysql) const;
};

#pragma once
// Tests on the database of this process, started once (see DatabaseRig.h).
#include <gtest/gtest.h>

#include "tests/suite/database/rig/DatabaseRig.h"

class SharedDatabaseTest : public testing::Test {
protected:
    void SetUp() override {
        Database = SharedDatabase();
        if (Database == nullptr) GTEST_SKIP() << "the server of this process is taken; run each test alone (ctest)";
        MySQL = Database->MySQL;
    }

    TOVISDatabase* Database = nullptr;
    MYSQL* MySQL = nullptr;
};

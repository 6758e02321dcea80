#pragma once
// Tests that start the embedded server of their own process themselves, each
// once (ctest runs every test as a process of its own; see DatabaseRig.h).
#include <gtest/gtest.h>

#include "tests/suite/database/rig/DatabaseRig.h"

class OwnDatabaseTest : public testing::Test {
protected:
    void SetUp() override {
        if (!ClaimServerStart()) GTEST_SKIP() << "the server of this process is taken; run each test alone (ctest)";
    }
    void TearDown() override { Database.DisconnectMySQL(); }

    TMessageRecorder Messages;
    TOVISDatabase Database{&Messages};
};

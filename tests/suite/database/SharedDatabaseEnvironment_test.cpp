// Ends the shared server before the test main removes the program folder.
#include <gtest/gtest.h>

#include "tests/suite/database/rig/DatabaseRig.h"

namespace {

class SharedDatabaseEnvironment : public testing::Environment {
public:
    void TearDown() override { EndSharedDatabase(); }
};

[[maybe_unused]] testing::Environment* const Registered =
    testing::AddGlobalTestEnvironment(new SharedDatabaseEnvironment);

}  // namespace

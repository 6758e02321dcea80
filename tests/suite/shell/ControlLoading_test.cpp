// A control that cannot be loaded says so at its first failure instead of
// "Unspecified error". Each case runs as a process of its own (ctest): the
// loader's failure holds for the rest of the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "configuration_suite/shell/OrvexLoader.h"
#include "configuration_suite/shell/StringTable.h"
#include "platform/Registry.h"

namespace {

struct TLoadCase {
    const char* Name;
    const char* Library;  // the registered path; none: no registration
};

void PrintTo(const TLoadCase& c, std::ostream* os) { *os << c.Name; }

class ControlLoadingTest : public testing::TestWithParam<TLoadCase> {};

TEST_P(ControlLoadingTest, FailureNamesTheControlLibrary) {
    const TLoadCase& c = GetParam();
    if (c.Library != nullptr) {
        std::string path = c.Library;
        if (path == "text") {
            path = platform::registryDirectory() + "/not-a-library.so";
            std::ofstream(path) << "garbled";
        }
        platform::Registry registry(platform::RegistryRoot::ClassesRoot);
        ASSERT_TRUE(registry.openKey("CLSID\\" + GuidToString(CLSID_OrvexX).toStdString() + "\\InprocServer32", true));
        ASSERT_TRUE(registry.writeString("", path));
    }
    EXPECT_EQ(ControlErrorText(E_FAIL), "Unspecified error");

    const std::shared_ptr<IOrvexX> control = LoadOrvexControl();
    EXPECT_EQ(control.get(), NullOrvexControl().get());
    int32_t port = 0;
    const HRESULT result = control->get_COM_Port(&port);
    EXPECT_EQ(ControlErrorText(result), LoadStr(12022));
}

INSTANTIATE_TEST_SUITE_P(Registrations, ControlLoadingTest,
                         testing::Values(TLoadCase{"NotRegistered", nullptr}, TLoadCase{"EmptyPath", ""},
                                         TLoadCase{"NotALibrary", "text"},
                                         TLoadCase{"MissingFile", "/nonexistent/liborvexx1.so"}),
                         [](const testing::TestParamInfo<TLoadCase>& info) { return info.param.Name; });

}  // namespace

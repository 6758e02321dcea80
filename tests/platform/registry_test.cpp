/*
 * Tests a file-backed registry. Each root is stored as a file named after the root, in the folder
 * given by OVIS_REGISTRY_DIR. Keys are backslash paths compared without case, and values are typed
 * strings or 32-bit integers. The fixture points the variable at a fresh temporary folder for each
 * test and restores it afterwards. Tests use a second Registry instance to prove values went
 * through the file. They also cover WrongType versus Missing, a closed instance, deletion,
 * separate roots, damaged or unreadable files being set aside as ".bad", and two processes writing
 * at once.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "platform/Registry.h"
#include "tests/common/TempFolder.h"

namespace {

using platform::Registry;
using platform::RegistryRead;
using platform::RegistryRoot;

// Every test starts from an empty registry folder of its own.
class RegistryTest : public testing::Test {
protected:
    // Saves the previous variable so TearDown can put it back. The last argument of setenv makes
    // the folder replace any existing value.
    void SetUp() override {
        saved_ = std::getenv("OVIS_REGISTRY_DIR");
        setenv("OVIS_REGISTRY_DIR", dir_.str().c_str(), 1);
    }
    void TearDown() override { setenv("OVIS_REGISTRY_DIR", saved_.c_str(), 1); }
    // Constructed before SetUp runs, so the folder exists by the time the variable points at it.
    ovtest::TempFolder dir_{"ovis-registry-test-"};
    std::string saved_;
};

TEST_F(RegistryTest, DirectoryFollowsEnvironment) { EXPECT_EQ(platform::registryDirectory(), dir_.str()); }

TEST_F(RegistryTest, RootNames) {
    EXPECT_EQ(platform::registryRootFromName("HKEY_CURRENT_USER"), RegistryRoot::CurrentUser);
    EXPECT_EQ(platform::registryRootFromName("HKEY_LOCAL_MACHINE"), RegistryRoot::LocalMachine);
    EXPECT_EQ(platform::registryRootFromName("HKEY_CLASSES_ROOT"), RegistryRoot::ClassesRoot);
    EXPECT_EQ(platform::registryRootFromName("HKEY_USERS"), RegistryRoot::Users);
    // A name with no matching root yields nullopt instead of a default root.
    EXPECT_EQ(platform::registryRootFromName("HKEY_CURRENT_CONFIG"), std::nullopt);
}

TEST_F(RegistryTest, OpenKeyCreatesOnlyWhenAllowed) {
    Registry reg;
    // Without the create flag, opening a missing key fails and leaves nothing behind, as the
    // keyExists check shows.
    EXPECT_FALSE(reg.openKey("\\Software\\Acme\\Log", false));
    EXPECT_FALSE(reg.keyExists("Software\\Acme\\Log"));
    ASSERT_TRUE(reg.openKey("\\Software\\Acme\\Log", true));
    EXPECT_EQ(reg.currentKey(), "Software\\Acme\\Log");
    // Parents exist too; names compare without case; the leading "\" is optional.
    EXPECT_TRUE(reg.keyExists("SOFTWARE\\acme"));
    EXPECT_TRUE(reg.keyExists("\\software\\ACME\\log"));
    Registry other;
    // A separate instance finds the key, so creation is stored outside the object that made it.
    EXPECT_TRUE(other.openKey("software\\acme\\LOG", false));
}

TEST_F(RegistryTest, TypedValuesRoundTripAnyBytes) {
    Registry reg;
    ASSERT_TRUE(reg.openKey("Software\\Acme", true));
    // Holds line breaks, "%", "=", brackets, an embedded NUL and text after it. A string value
    // must round-trip with all of them.
    const std::string awkward = std::string("line 1\nline 2\r\n%41 = [x]\t\x01\xFF", 23) + std::string(1, '\0') + "end";
    struct Case { std::string name, text; };
    // Names include the empty name, used for the default value, and one containing "=" and "%".
    const Case texts[] = {{"Plain", "C:\\Logs\\"}, {"Empty", ""}, {"Awkward", awkward}, {"", "default value"},
                          {"name with = and %", "v"}};
    for (const Case& c : texts) ASSERT_TRUE(reg.writeString(c.name, c.text)) << c.name;
    const int32_t numbers[] = {0, 1, -1, INT32_MIN, INT32_MAX};
    for (int32_t n : numbers) ASSERT_TRUE(reg.writeInteger("N" + std::to_string(n), n));

    // Opening without create and reading from a new instance tests what was written to the file.
    Registry fresh;  // reads from the file, not from memory
    ASSERT_TRUE(fresh.openKey("Software\\Acme", false));
    for (const Case& c : texts) {
        SCOPED_TRACE(c.name);
        // Starts as "unchanged" so a read that reports Ok but stores nothing would fail the
        // comparison.
        std::string read = "unchanged";
        ASSERT_EQ(fresh.readString(c.name, read), RegistryRead::Ok);
        EXPECT_EQ(read, c.text);
    }
    for (int32_t n : numbers) {
        int32_t read = 12345;
        // Written with "N" and read with "n", so value names also compare without case.
        ASSERT_EQ(fresh.readInteger("n" + std::to_string(n), read), RegistryRead::Ok);
        EXPECT_EQ(read, n);
    }
}

TEST_F(RegistryTest, WrongTypeIsToldApartFromMissing) {
    Registry reg;
    ASSERT_TRUE(reg.openKey("Software\\Acme", true));
    ASSERT_TRUE(reg.writeString("Text", "1"));
    ASSERT_TRUE(reg.writeInteger("Number", 1));
    std::string text = "kept";
    int32_t number = 7;
    // A value of the other type reports WrongType, and an absent one reports Missing. In neither
    // case is the output argument touched, as the checks on "kept" and 7 confirm.
    EXPECT_EQ(reg.readInteger("Text", number), RegistryRead::WrongType);
    EXPECT_EQ(reg.readString("Number", text), RegistryRead::WrongType);
    EXPECT_EQ(reg.readString("Absent", text), RegistryRead::Missing);
    EXPECT_EQ(reg.readInteger("Absent", number), RegistryRead::Missing);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(number, 7);
    // Writing another type replaces the value.
    ASSERT_TRUE(reg.writeInteger("TEXT", 5));
    EXPECT_EQ(reg.readInteger("Text", number), RegistryRead::Ok);
    EXPECT_EQ(number, 5);
    EXPECT_EQ(reg.valueNames(), (std::vector<std::string>{"Text", "Number"}));
}

TEST_F(RegistryTest, ClosedRegistryReadsNothingAndWritesNothing) {
    Registry reg;
    std::string text;
    EXPECT_EQ(reg.readString("x", text), RegistryRead::Missing);
    // Before any openKey, writes fail and reads report Missing.
    EXPECT_FALSE(reg.writeString("x", "y"));
    EXPECT_FALSE(reg.valueExists("x"));
    ASSERT_TRUE(reg.openKey("K", true));
    ASSERT_TRUE(reg.writeString("x", "y"));
    // After closeKey the value still exists in the store, but this instance cannot reach it until
    // it opens a key again.
    reg.closeKey();
    EXPECT_FALSE(reg.valueExists("x"));
    EXPECT_FALSE(reg.deleteValue("x"));
}

TEST_F(RegistryTest, DeleteValue) {
    Registry reg;
    ASSERT_TRUE(reg.openKey("K", true));
    ASSERT_TRUE(reg.writeString("a", "1"));
    ASSERT_TRUE(reg.writeString("b", "2"));
    // Deletion matches the name without case. A second delete of the same value returns false.
    EXPECT_TRUE(reg.deleteValue("A"));
    EXPECT_FALSE(reg.deleteValue("a"));
    EXPECT_FALSE(reg.valueExists("a"));
    EXPECT_TRUE(reg.valueExists("B"));
}

TEST_F(RegistryTest, DeleteKeyRemovesTreeOnly) {
    Registry reg;
    ASSERT_TRUE(reg.openKey("Software\\Acme\\Tool\\Deep", true));
    ASSERT_TRUE(reg.writeString("v", "1"));
    ASSERT_TRUE(reg.openKey("Software\\Acme\\Tool", true));
    ASSERT_TRUE(reg.writeString("v", "2"));
    // "Toolbox" shares the text prefix of "Tool". Its survival shows deleteKey matches whole path
    // components.
    ASSERT_TRUE(reg.openKey("Software\\Acme\\Toolbox", true));  // shares a prefix, not a parent
    ASSERT_TRUE(reg.writeString("v", "3"));
    ASSERT_TRUE(reg.openKey("Software\\Acme", false));
    // Only direct children are listed, so "Deep" under "Tool" does not appear.
    EXPECT_EQ(reg.subKeyNames(), (std::vector<std::string>{"Tool", "Toolbox"}));

    EXPECT_TRUE(reg.deleteKey("\\SOFTWARE\\acme\\tool"));
    EXPECT_FALSE(reg.keyExists("Software\\Acme\\Tool"));
    EXPECT_FALSE(reg.keyExists("Software\\Acme\\Tool\\Deep"));
    EXPECT_TRUE(reg.keyExists("Software\\Acme\\Toolbox"));
    EXPECT_EQ(reg.subKeyNames(), (std::vector<std::string>{"Toolbox"}));
    // Deleting a key that no longer exists returns false.
    EXPECT_FALSE(reg.deleteKey("Software\\Acme\\Tool"));
}

TEST_F(RegistryTest, RootsAreSeparate) {
    Registry user(RegistryRoot::CurrentUser);
    Registry machine(RegistryRoot::LocalMachine);
    ASSERT_TRUE(user.openKey("Software\\Acme", true));
    ASSERT_TRUE(user.writeInteger("Debug", 1));
    // Each root is its own store, so the same path under LocalMachine does not see the CurrentUser
    // key.
    EXPECT_FALSE(machine.keyExists("Software\\Acme"));
    ASSERT_TRUE(machine.openKey("Software\\Acme", true));
    EXPECT_FALSE(machine.valueExists("Debug"));
}

TEST_F(RegistryTest, DamagedLinesAreSkippedAndTheRestKept) {
    // In the file, "K" lines start a key, "S" lines hold strings and "I" lines hold integers. The
    // integer that is not a number, the string the reader rejects, and the line of no known kind
    // are skipped. The valid lines around them are still read.
    const std::string damaged = "K Software\\Acme\nS Good yes\nI Bad notanumber\nS Broken %4\ngarbage\nI Count 42\n";
    dir_.write("HKEY_CURRENT_USER.reg", damaged);
    Registry reg;
    ASSERT_TRUE(reg.openKey("Software\\Acme", false));
    std::string text;
    int32_t number = 0;
    EXPECT_EQ(reg.readString("Good", text), RegistryRead::Ok);
    EXPECT_EQ(text, "yes");
    EXPECT_EQ(reg.readInteger("Count", number), RegistryRead::Ok);
    EXPECT_EQ(number, 42);
    EXPECT_EQ(reg.readInteger("Bad", number), RegistryRead::Missing);
    EXPECT_EQ(reg.readString("Broken", text), RegistryRead::Missing);

    // The first write keeps the damaged file beside, byte for byte.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "HKEY_CURRENT_USER.reg.bad"));
    // The first write after loading a damaged file first copies the original bytes to ".bad", so
    // the skipped lines survive the rewrite. Earlier values remain readable afterwards.
    ASSERT_TRUE(reg.writeString("New", "value"));
    EXPECT_EQ(dir_.read("HKEY_CURRENT_USER.reg.bad"), damaged);
    EXPECT_EQ(reg.readString("Good", text), RegistryRead::Ok);
    EXPECT_EQ(reg.readString("New", text), RegistryRead::Ok);
    // A file that reads whole is rewritten without a copy.
    std::filesystem::remove(dir_ / "HKEY_CURRENT_USER.reg.bad");
    // The rewritten file parses whole, so this write makes no new copy.
    ASSERT_TRUE(reg.writeInteger("Count", 43));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "HKEY_CURRENT_USER.reg.bad"));
}

TEST_F(RegistryTest, FileThatCannotBeOpenedIsKeptBesideAtTheFirstWrite) {
    // Root ignores permission bits, so the file would open and the failure path would not run.
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    dir_.write("HKEY_CURRENT_USER.reg", "K Software\nS Kept yes\n");
    // With no permissions the file cannot be opened. The key can still be created, and the first
    // write sets the old file aside.
    std::filesystem::permissions(dir_ / "HKEY_CURRENT_USER.reg", std::filesystem::perms::none);
    Registry reg;
    ASSERT_TRUE(reg.openKey("Software", true));
    ASSERT_TRUE(reg.writeString("New", "value"));
    // The kept file is given read permission here so the test can compare its contents.
    std::filesystem::permissions(dir_ / "HKEY_CURRENT_USER.reg.bad", std::filesystem::perms::owner_read);
    EXPECT_EQ(dir_.read("HKEY_CURRENT_USER.reg.bad"), "K Software\nS Kept yes\n");
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kValues = 200;
    // After fork, parent and child run the same loop against the same registry file. Each writes
    // 200 integers under its own prefix.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    const std::string prefix = child == 0 ? "child" : "parent";
    bool allWritten = true;
    {
        // Scoped so each process's Registry is destroyed before the child exits or the parent
        // starts checking.
        Registry reg;
        allWritten = reg.openKey("Software\\Race", true);
        for (int i = 0; i < kValues && allWritten; ++i) allWritten = reg.writeInteger(prefix + std::to_string(i), i);
    }
    // _exit skips gtest teardown and static destructors in the forked copy. The exit status
    // carries whether every write succeeded.
    if (child == 0) _exit(allWritten ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(allWritten);

    Registry reg;
    ASSERT_TRUE(reg.openKey("Software\\Race", false));
    const std::vector<std::string> names = reg.valueNames();
    // 400 distinct names mean neither process overwrote a file that held the other's newer values.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 2u * kValues);
    for (const char* who : {"parent", "child"}) {
        for (int i = 0; i < kValues; ++i) {
            int32_t v = -1;
            ASSERT_EQ(reg.readInteger(who + std::to_string(i), v), RegistryRead::Ok) << who << i;
            EXPECT_EQ(v, i);
        }
    }
}

}  // namespace
